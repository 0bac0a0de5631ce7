import { fileURLToPath } from "node:url"
import tailwindcss from "@tailwindcss/vite"
import { defineConfig } from "vite"
import solid from "vite-plugin-solid"

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url))

/**
 * The code views' fixture page: built from this folder for the browser tests and, in test builds
 * of the application, into its packed front end (never in a release). `CODE_VIEWS_OUT` moves it.
 */
export default defineConfig({
  root: here("."),
  base: "./",
  publicDir: false,
  plugins: [solid(), tailwindcss()],
  resolve: { alias: { "@larkspan/ui": here("../../../ui/src") } },
  clearScreen: false,
  logLevel: "warn",
  worker: { format: "es" },
  build: {
    outDir: process.env.CODE_VIEWS_OUT ?? here("../../../build-web/code-views-fixture"),
    emptyOutDir: true,
    target: "safari16",
    minify: false,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
})
