import { defineConfig } from "vite"
import { testPageConfig } from "../../../tools/vite-test-page"

/**
 * The tool-turn benchmark's page: the real session page over a fake server; never shipped. Left
 * unminified when a trace is taken, so that its functions keep their names.
 */
export default defineConfig(
  testPageConfig({
    folder: import.meta.dirname,
    out: "tool-turn-bench",
    styled: true,
    withPublic: true,
    extra: { build: { minify: !process.env.LARKSPAN_TOOL_TURN_TRACE, sourcemap: false } },
  }),
)
