import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/** The session page over a fake server, for browser tests; never part of the product. */
export default defineConfig(
  testPageConfig({ folder: import.meta.dirname, out: "session-page-fixture", styled: true, withPublic: true }),
)
