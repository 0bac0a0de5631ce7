import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/** A page that mounts the Command context, the palette, the shortcut page and the release notes, for browser tests; never part of the product. */
export default defineConfig(
  testPageConfig({ folder: import.meta.dirname, out: "commands-fixture", styled: true }),
)
