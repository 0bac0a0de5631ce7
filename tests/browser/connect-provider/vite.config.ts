import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/** A page with the provider connect dialog over a fake server, for browser tests; never part of the product. */
export default defineConfig(testPageConfig({ folder: import.meta.dirname, out: "connect-provider-fixture" }))
