import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/** Follow-the-bottom scrolling and the collapsed prompt, for browser tests; never shipped. */
export default defineConfig(
  testPageConfig({ folder: import.meta.dirname, out: "scrolling-fixture", styled: true }),
)
