import { defineConfig } from "vitest/config"

// The palette benchmark: the commands fixture in Chromium and the real application under Xvfb.
// It prints figures and asserts nothing about them.
export default defineConfig({
  test: {
    include: ["bench/palette/**/*.run.ts"],
    environment: "node",
    testTimeout: 600_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
})
