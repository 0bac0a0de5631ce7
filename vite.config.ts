import { fileURLToPath } from "node:url"
import tailwindcss from "@tailwindcss/vite"
import { defineConfig } from "vite"
import solid from "vite-plugin-solid"
import { generatedSources } from "./tools/vite-generated"

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url))

export default defineConfig({
  root: here("./web"),
  publicDir: here("./web/public"),
  plugins: [generatedSources(), solid(), tailwindcss()],
  resolve: {
    alias: {
      "@larkspan/ui": here("./ui/src"),
      "@": here("./web/src"),
    },
  },
  clearScreen: false,
  server: { port: 1420, strictPort: true },
  // The code highlighter's workers load grammars on demand, so they are ES modules with chunks.
  worker: { format: "es" },
  build: {
    outDir: here("./dist"),
    emptyOutDir: true,
    target: "safari16",
    // The shell serves every file from its packed table, so inline nothing as data URLs.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
})
