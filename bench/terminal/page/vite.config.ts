import { join } from "node:path"
import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/**
 * The terminal benchmark's two pages: the panel over a stand-in, and the bare emulator. Test builds
 * of the application pack the bare page alone into their front end (`TERMINAL_BENCH_OUT`).
 */
const page = (name: string) => join(import.meta.dirname, name)
const packed = process.env.TERMINAL_BENCH_OUT

export default defineConfig(
  testPageConfig({
    folder: import.meta.dirname,
    out: "terminal-bench",
    extra: {
      build: {
        minify: true,
        sourcemap: false,
        ...(packed ? { outDir: packed, target: "safari16" } : {}),
        rollupOptions: { input: packed ? { bare: page("bare.html") } : { index: page("index.html"), bare: page("bare.html") } },
      },
    },
  }),
)
