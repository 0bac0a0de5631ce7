import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/** The timeline benchmark's page: the real `MessageTimeline` over a synthetic store; never shipped. */
export default defineConfig(
  testPageConfig({ folder: import.meta.dirname, out: "timeline-bench", styled: true, extra: { build: { minify: true, sourcemap: false } } }),
)
