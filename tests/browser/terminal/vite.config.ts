import { fileURLToPath } from "node:url"
import { defineConfig } from "vite"
import solid from "vite-plugin-solid"

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url))

/** A page that mounts the terminal panel over a real stand-in server, for browser tests; never part of the product. */
export default defineConfig({
  root: here("."),
  base: "./",
  publicDir: false,
  plugins: [solid()],
  resolve: { alias: { "@larkspan/ui": here("../../../ui/src"), "@": here("../../../web/src") } },
  clearScreen: false,
  logLevel: "warn",
  build: {
    outDir: here("../../../build-web/terminal-fixture"),
    emptyOutDir: true,
    target: "es2022",
    minify: false,
    sourcemap: true,
  },
})
