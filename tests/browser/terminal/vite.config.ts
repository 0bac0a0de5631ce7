import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/** A page that mounts the terminal panel over a real stand-in server, for browser tests; never part of the product. */
export default defineConfig(
  testPageConfig({ folder: import.meta.dirname, out: "terminal-fixture" }),
)
