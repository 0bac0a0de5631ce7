import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/** A page with the model selector's popover, for browser tests; never part of the product. */
export default defineConfig(
  testPageConfig({ folder: import.meta.dirname, out: "model-popover-fixture" }),
)
