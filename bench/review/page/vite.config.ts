import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/** The review benchmark's page: the kit's `SessionReview` over 300 synthetic diffs; never shipped. */
export default defineConfig(
  testPageConfig({ folder: import.meta.dirname, out: "review-bench", styled: true, extra: { build: { minify: true, sourcemap: false }, worker: { format: "es" } } }),
)
