import { defineConfig } from "vitest/config"

// The permission-idle benchmark: the real application under Xvfb with the stand-in. It prints
// figures and asserts nothing about them.
export default defineConfig({
  test: {
    include: ["bench/permission-idle/**/*.run.ts"],
    environment: "node",
    testTimeout: 600_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
})
