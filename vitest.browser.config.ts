import { defineConfig } from "vitest/config"

// Browser specs: Node drives Debian's Chromium against the kit's fixture page, which the
// global set-up builds and serves.
export default defineConfig({
  test: {
    include: ["tests/browser/**/*.test.ts"],
    environment: "node",
    globals: false,
    globalSetup: ["tests/browser/global-setup.ts"],
    testTimeout: 30_000,
    hookTimeout: 120_000,
  },
})
