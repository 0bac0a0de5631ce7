import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/** A long session on the session page over a fake server, for browser tests; never part of the product. */
export default defineConfig(
  testPageConfig({ folder: import.meta.dirname, out: "navigation-fixture", styled: true, withPublic: true }),
)
