import { fileURLToPath } from "node:url"
import { defineConfig } from "vitest/config"

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url))

// End-to-end tests against the stand-in agent server binary (tests/sidecar). The binary comes from
// LARKSPAN_CLI_BIN, else build-sidecar/bin/larkspan-cli; the tests fail when it is missing.
export default defineConfig({
  resolve: {
    alias: { "@larkspan/ui": here("./ui/src"), "@": here("./web/src") },
  },
  test: {
    include: ["tests/sidecar/**/*.test.ts"],
    environment: "node",
    globals: false,
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
})
