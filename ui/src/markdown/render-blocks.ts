import { splitBlocks } from "./blocks"
import { highlightCodeBlocks } from "./highlight-blocks"
import { renderMathExpressions } from "./math"
import { sanitize } from "./sanitize"

// Finished blocks by their converted markup. A streamed answer grows at its end, so an update
// finds every block but the last here and typesets, highlights and sanitises only that one.
// Bounded, oldest first out.
const BLOCK_LIMIT = 500
const finished = new Map<string, string>()

async function renderBlock(converted: string): Promise<string> {
  const hit = finished.get(converted)
  if (hit !== undefined) return hit
  const clean = sanitize(await highlightCodeBlocks(renderMathExpressions(converted)))
  finished.set(converted, clean)
  if (finished.size > BLOCK_LIMIT) finished.delete(finished.keys().next().value!)
  return clean
}

const BLANK = /^\s*$/
// A top-level block that is one code block as the converter writes it, and nothing else.
const BARE_CODE_BLOCK = /^<pre><code(?: class="language-[^"]*")?>(?:(?!<\/code>)[\s\S])*<\/code><\/pre>\n?$/

export interface RenderedBlocks {
  /** The sanitised document's top-level blocks. */
  blocks: string[]
  /** False when the trailing code block was left unhighlighted (`holdOpenCode`). */
  complete: boolean
}

/**
 * Typesets, highlights and sanitises the converter's HTML one top-level block at a time, so the
 * work of an update is the size of what changed rather than of the whole answer. The blocks
 * joined are what `sanitize(highlightCodeBlocks(renderMathExpressions(html)))` gives: maths
 * never spans a tag, a code block never spans a block boundary, and sanitising already works
 * block by block.
 *
 * With `holdOpenCode` (the text ends inside a code fence that is still being written), a last
 * block that is a bare code block is sanitised but not highlighted: highlighting it again on
 * every streamed line would cost the whole block each time.
 */
export async function renderBlocks(converted: string, options: { holdOpenCode?: boolean } = {}): Promise<RenderedBlocks> {
  const pieces = splitBlocks(converted)
  let held = -1
  if (options.holdOpenCode) {
    held = pieces.length - 1
    while (held >= 0 && BLANK.test(pieces[held]!)) held--
    if (held >= 0 && !BARE_CODE_BLOCK.test(pieces[held]!)) held = -1
  }
  const blocks = await Promise.all(
    pieces.map((piece, index) => {
      if (BLANK.test(piece)) return piece
      return index === held ? sanitize(piece) : renderBlock(piece)
    }),
  )
  return { blocks, complete: held < 0 }
}
