import { fileURLToPath } from "node:url"
import { defineConfig } from "vite"
import solid from "vite-plugin-solid"

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url))

/** The terminal benchmark's two pages: the panel over a stand-in, and the bare emulator. */
export default defineConfig({
  root: here("."),
  base: "./",
  publicDir: false,
  plugins: [solid()],
  resolve: { alias: { "@larkspan/ui": here("../../../ui/src"), "@": here("../../../web/src") } },
  clearScreen: false,
  logLevel: "warn",
  build: {
    outDir: here("../../../build-web/terminal-bench"),
    emptyOutDir: true,
    target: "es2022",
    rollupOptions: { input: { index: here("index.html"), bare: here("bare.html") } },
  },
})
