import { defineConfig } from "vitest/config"

// The event benchmark prints figures and asserts nothing about them.
export default defineConfig({
  test: {
    include: ["bench/events/**/*.run.ts"],
    environment: "node",
    testTimeout: 600_000,
    hookTimeout: 60_000,
  },
})
