import { fileURLToPath } from "node:url"
import tailwindcss from "@tailwindcss/vite"
import { defineConfig } from "vite"
import solid from "vite-plugin-solid"
import { generatedSources } from "../../../tools/vite-generated"

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url))

/** The kit's fixture page for browser tests: built from this folder, never part of the product. */
export default defineConfig({
  root: here("."),
  base: "./",
  // The application's public folder, for the theme preload script.
  publicDir: here("../../../web/public"),
  plugins: [generatedSources(), solid(), tailwindcss()],
  resolve: { alias: { "@larkspan/ui": here("../../../ui/src") } },
  clearScreen: false,
  logLevel: "warn",
  build: {
    outDir: here("../../../build-web/kit-fixture"),
    emptyOutDir: true,
    target: "es2022",
    minify: false,
    sourcemap: true,
  },
})
