import { createSimpleContext } from "../context/create-simple-context"
import { highlightCodeBlocks } from "./highlight-blocks"
import { renderMathExpressions } from "./math"

/** Converts Markdown text to HTML (the shell's converter in the application). */
export type NativeParser = (markdown: string) => Promise<string>

export interface Marked {
  /** Converted, typeset and highlighted HTML for a Markdown text; not yet sanitised. */
  parse(markdown: string): Promise<string>
}

export function createMarked(nativeParser: NativeParser): Marked {
  return {
    async parse(markdown) {
      return highlightCodeBlocks(renderMathExpressions(await nativeParser(markdown)))
    },
  }
}

const context = createSimpleContext<Marked, { nativeParser: NativeParser }>({
  name: "Marked",
  init: (props) => createMarked(props.nativeParser),
})

export const MarkedProvider = context.provider
export const useMarked = context.use
