import { fileURLToPath } from "node:url"
import solid from "vite-plugin-solid"
import { defineConfig } from "vitest/config"

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url))

// The store benchmark prints figures and asserts nothing about them. It runs the stores with
// Solid's browser build, as the page does, so that updates are tracked and observed.
export default defineConfig({
  plugins: [solid()],
  resolve: {
    alias: [
      { find: /^solid-js\/store$/, replacement: here("../../node_modules/solid-js/store/dist/store.js") },
      { find: /^solid-js$/, replacement: here("../../node_modules/solid-js/dist/solid.js") },
      { find: "@larkspan/ui", replacement: here("../../ui/src") },
    ],
    conditions: ["browser"],
  },
  test: {
    include: ["bench/sync/**/*.run.ts"],
    environment: "node",
    testTimeout: 600_000,
  },
})
