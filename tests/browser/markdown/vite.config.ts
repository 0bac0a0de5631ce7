import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/** The Markdown view's fixture page for browser tests and the streaming benchmark; never shipped. */
export default defineConfig(
  testPageConfig({ folder: import.meta.dirname, out: "markdown-fixture" }),
)
