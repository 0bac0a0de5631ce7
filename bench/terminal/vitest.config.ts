import { defineConfig } from "vitest/config"

// The terminal benchmark: floods through the stand-in into the panel, beside the bare emulator,
// in Chromium and (with LARKSPAN_BIN_DIR) in the application. It prints figures and asserts
// nothing about them.
export default defineConfig({
  test: {
    include: ["bench/terminal/**/*.run.ts"],
    environment: "node",
    testTimeout: 1_800_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
})
