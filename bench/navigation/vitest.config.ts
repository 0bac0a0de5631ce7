import { defineConfig } from "vitest/config"

// The navigation benchmark: a session of 500 turns opened on the real session page, in Chromium
// over a fake server and in the application over the stand-in. It prints figures and asserts
// nothing about them.
export default defineConfig({
  test: {
    include: ["bench/navigation/**/*.run.ts"],
    environment: "node",
    testTimeout: 900_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
})
