import { defineConfig } from "vitest/config"

// The "@" popover benchmark: the real application under Xvfb against the stand-in. It prints
// figures and asserts nothing about them.
export default defineConfig({
  test: {
    include: ["bench/prompt-mention/**/*.run.ts"],
    environment: "node",
    testTimeout: 900_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
})
