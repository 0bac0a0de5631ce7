import { defineConfig } from "vitest/config"

// End-to-end tests: the real application under Xvfb, driven through WebKitWebDriver.
export default defineConfig({
  test: {
    include: ["tests/e2e/**/*.test.ts"],
    environment: "node",
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
})
