import { defineConfig } from "vitest/config"

// The event benchmarks print figures and assert nothing about them. The files run one after the
// other, so that the Node figures and the in-app figures do not load the machine at once.
export default defineConfig({
  test: {
    include: ["bench/events/**/*.run.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 600_000,
    hookTimeout: 60_000,
  },
})
