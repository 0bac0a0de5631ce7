import { defineConfig } from "vitest/config"

// The timeline benchmark: the real timeline over a synthetic store in Chromium. It prints figures
// and asserts nothing about them.
export default defineConfig({
  test: {
    include: ["bench/timeline/**/*.run.ts"],
    environment: "node",
    testTimeout: 600_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
})
