import { createSimpleContext } from "../context/create-simple-context"
import { highlightCodeBlocks } from "./highlight-blocks"
import { renderMathExpressions } from "./math"
import { endsInOpenFence } from "./open-fence"
import { type RenderedBlocks, renderBlocks } from "./render-blocks"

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
      return highlightCodeBlocks(renderMathExpressions(await nativeParser(markdown)))
    },
    async render(markdown, options) {
      const holdOpenCode = options?.streaming === true && endsInOpenFence(markdown)
      return renderBlocks(await nativeParser(markdown), { holdOpenCode })
    },
  }
}

const context = createSimpleContext<Marked, { nativeParser: NativeParser }>({
  name: "Marked",
  init: (props) => createMarked(props.nativeParser),
})

export const MarkedProvider = context.provider
export const useMarked = context.use
