import { defineConfig } from "vitest/config"

// The prompt benchmark: the prompt fixture in Chromium and the real application under Xvfb.
// It prints figures and asserts nothing about them.
export default defineConfig({
  test: {
    include: ["bench/prompt/**/*.run.ts"],
    environment: "node",
    testTimeout: 600_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
})
