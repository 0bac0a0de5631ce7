import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/** The session page's prompt over a fake server, for browser tests; never part of the product. */
export default defineConfig(
  testPageConfig({ folder: import.meta.dirname, out: "prompt-fixture", styled: true, withPublic: true }),
)
