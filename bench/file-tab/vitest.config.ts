import { defineConfig } from "vitest/config"

// The file tab's benchmark in the real application against the stand-in. It prints figures and
// asserts nothing about them.
export default defineConfig({
  test: {
    include: ["bench/file-tab/**/*.run.ts"],
    environment: "node",
    testTimeout: 600_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
})
