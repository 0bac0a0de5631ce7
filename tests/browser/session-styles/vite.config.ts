import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/** The session views' markup under the application's style sheet, for browser tests; never shipped. */
export default defineConfig(testPageConfig({ folder: import.meta.dirname, out: "session-styles-fixture", styled: true }))
