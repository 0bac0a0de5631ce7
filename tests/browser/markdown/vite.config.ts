import { fileURLToPath } from "node:url"
import { defineConfig } from "vite"
import solid from "vite-plugin-solid"

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url))

/** The Markdown view's fixture page for browser tests and the streaming benchmark; never shipped. */
export default defineConfig({
  root: here("."),
  base: "./",
  publicDir: false,
  plugins: [solid()],
  resolve: { alias: { "@larkspan/ui": here("../../../ui/src") } },
  clearScreen: false,
  logLevel: "warn",
  build: {
    outDir: here("../../../build-web/markdown-fixture"),
    emptyOutDir: true,
    target: "es2022",
    minify: false,
    sourcemap: true,
  },
})
