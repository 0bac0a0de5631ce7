import { defineConfig } from "vitest/config"

// The Markdown streaming benchmark prints figures and asserts nothing about them.
export default defineConfig({
  test: {
    include: ["bench/markdown-stream/**/*.run.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 600_000,
    hookTimeout: 120_000,
  },
})
