import { defineConfig } from "vitest/config"

// The code views' benchmark: the fixture page's large-file modes in Chromium and in the real
// application. It prints figures and asserts nothing about them.
export default defineConfig({
  test: {
    include: ["bench/code-views/**/*.run.ts"],
    environment: "node",
    testTimeout: 600_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
})
