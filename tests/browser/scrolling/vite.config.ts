import { fileURLToPath } from "node:url"
import tailwindcss from "@tailwindcss/vite"
import { defineConfig } from "vite"
import solid from "vite-plugin-solid"
import { generatedSources } from "../../../tools/vite-generated"

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url))

/** Follow-the-bottom scrolling and the collapsed prompt, for browser tests; never shipped. */
export default defineConfig({
  root: here("."),
  base: "./",
  publicDir: false,
  plugins: [generatedSources(), solid(), tailwindcss()],
  resolve: { alias: { "@larkspan/ui": here("../../../ui/src"), "@": here("../../../web/src") } },
  clearScreen: false,
  logLevel: "warn",
  build: {
    outDir: here("../../../build-web/scrolling-fixture"),
    emptyOutDir: true,
    target: "es2022",
    minify: false,
    sourcemap: true,
  },
})
