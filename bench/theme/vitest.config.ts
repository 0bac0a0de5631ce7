import { defineConfig } from "vitest/config"

// The theme benchmark: the kit fixture in Chromium and the real application under Xvfb. It
// prints figures and asserts nothing about them.
export default defineConfig({
  test: {
    include: ["bench/theme/**/*.run.ts"],
    environment: "node",
    testTimeout: 600_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
})
