import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/** The navigation benchmark's page: the real session page over a fake server; never shipped. */
export default defineConfig(
  testPageConfig({
    folder: import.meta.dirname,
    out: "navigation-bench",
    styled: true,
    withPublic: true,
    extra: { build: { minify: true, sourcemap: false } },
  }),
)
