import { defineConfig } from "vitest/config"

// The fetch benchmark drives the real application like the end-to-end tests; it prints figures
// and asserts nothing about them.
export default defineConfig({
  test: {
    include: ["bench/fetch/**/*.run.ts"],
    environment: "node",
    testTimeout: 600_000,
    hookTimeout: 60_000,
  },
})
