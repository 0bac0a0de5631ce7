import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/** The kit's fixture page for browser tests: built from this folder, never part of the product. */
export default defineConfig(
  testPageConfig({ folder: import.meta.dirname, out: "kit-fixture", styled: true, withPublic: true }),
)
