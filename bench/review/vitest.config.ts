import { defineConfig } from "vitest/config"

// The review benchmark: a fixture page in Chromium, and the real application under Xvfb with the
// stand-in. It prints figures and asserts nothing about them.
export default defineConfig({
  test: {
    include: ["bench/review/**/*.run.ts"],
    environment: "node",
    testTimeout: 900_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
})
