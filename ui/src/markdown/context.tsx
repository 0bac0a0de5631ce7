import { createSimpleContext } from "../context/create-simple-context"
import { endsInOpenFence } from "./open-fence"
import type { RenderedBlocks } from "./render-blocks"

// The rendering steps load with the first document (see pipeline.ts).
let pipeline: Promise<typeof import("./pipeline")> | undefined
const loadPipeline = () => (pipeline ??= import("./pipeline"))

/** Converts Markdown text to HTML (the shell's converter in the application). */
export type NativeParser = (markdown: string) => Promise<string>

export interface Marked {
  /** Converted, typeset and highlighted HTML for a Markdown text; not yet sanitised. */
  parse(markdown: string): Promise<string>
  /**
   * The same document, sanitised, as its top-level blocks: what the Markdown view shows. Only
   * blocks not rendered before are typeset, highlighted and sanitised. With `streaming`, a code
   * block still open at the end of the text is left unhighlighted (`complete` false).
   */
  render(markdown: string, options?: { streaming?: boolean }): Promise<RenderedBlocks>
}

export function createMarked(nativeParser: NativeParser): Marked {
  return {
    async parse(markdown) {
      const [steps, converted] = await Promise.all([loadPipeline(), nativeParser(markdown)])
      return steps.highlightCodeBlocks(steps.renderMathExpressions(converted))
    },
    async render(markdown, options) {
      const holdOpenCode = options?.streaming === true && endsInOpenFence(markdown)
      const [steps, converted] = await Promise.all([loadPipeline(), nativeParser(markdown)])
      return steps.renderBlocks(converted, { holdOpenCode })
    },
  }
}

const context = createSimpleContext<Marked, { nativeParser: NativeParser }>({
  name: "Marked",
  init: (props) => createMarked(props.nativeParser),
})

export const MarkedProvider = context.provider
export const useMarked = context.use
