import { fileURLToPath } from "node:url"
import solid from "vite-plugin-solid"
import { defineConfig } from "vitest/config"

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url))

// Unit tests: fast, in jsdom, no browser and no shell.
export default defineConfig({
  plugins: [solid()],
  resolve: {
    alias: { "@larkspan/ui": here("./ui/src"), "@": here("./web/src") },
    conditions: ["development", "browser"],
  },
  test: {
    include: ["web/src/**/*.test.{ts,tsx}", "ui/src/**/*.test.{ts,tsx}", "scripts/**/*.test.ts"],
    environment: "jsdom",
    globals: false,
    // jsdom rendering is CPU-bound: on a busy or two-core machine a mount can take seconds.
    testTimeout: 20_000,
  },
})
