import { defineConfig } from "vitest/config"

// The sidebar benchmark: the real application under Xvfb with the stand-in. It prints figures and
// asserts nothing about them.
export default defineConfig({
  test: {
    include: ["bench/sidebar/**/*.run.ts"],
    environment: "node",
    testTimeout: 900_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
})
