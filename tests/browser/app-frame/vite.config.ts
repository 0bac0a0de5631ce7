import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/** The app shell (title bar, sidebar) over a fake server, for browser tests; never part of the product. */
export default defineConfig(
  testPageConfig({ folder: import.meta.dirname, out: "app-frame-fixture", styled: true, withPublic: true }),
)
