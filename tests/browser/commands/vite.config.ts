import { fileURLToPath } from "node:url"
import { defineConfig } from "vite"
import solid from "vite-plugin-solid"

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url))

/** A page that mounts the Command context, the palette, the shortcut page and the release notes, for browser tests; never part of the product. */
export default defineConfig({
  root: here("."),
  base: "./",
  publicDir: false,
  plugins: [solid()],
  resolve: { alias: { "@larkspan/ui": here("../../../ui/src"), "@": here("../../../web/src") } },
  clearScreen: false,
  logLevel: "warn",
  build: {
    outDir: here("../../../build-web/commands-fixture"),
    emptyOutDir: true,
    target: "es2022",
    minify: false,
    sourcemap: true,
  },
})
