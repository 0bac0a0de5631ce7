import { join } from "node:path"
import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/** The terminal benchmark's two pages: the panel over a stand-in, and the bare emulator. */
const page = (name: string) => join(import.meta.dirname, name)

export default defineConfig(
  testPageConfig({
    folder: import.meta.dirname,
    out: "terminal-bench",
    extra: { build: { minify: true, sourcemap: false, rollupOptions: { input: { index: page("index.html"), bare: page("bare.html") } } } },
  }),
)
