import { defineConfig } from "vitest/config"

// The tool-turn benchmark: the real application under Xvfb with the stand-in. It prints figures
// and asserts nothing about them.
export default defineConfig({
  test: {
    include: ["bench/tool-turn/**/*.run.ts"],
    environment: "node",
    testTimeout: 600_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
})
