import { highlightCode } from "../highlight"
import { decodeEntities } from "./entities"

// A code block exactly as the converter writes it: a bare `pre`, directly a `code` whose only
// optional attribute is class "language-X", the shortest content, then `</code></pre>`.
const CODE_BLOCK = /<pre><code(?: class="language-([^"]*)")?>([\s\S]*?)<\/code><\/pre>/g

// Highlighted markup by (language, code): a streamed answer re-renders every block on each
// update, and only the block that is still growing has new text. Bounded, oldest first out.
const MEMO_LIMIT = 500
const memo = new Map<string, string>()

async function highlightMemoised(code: string, language: string): Promise<string> {
  const key = `${language}\u0000${code}`
  const hit = memo.get(key)
  if (hit !== undefined) {
    memo.delete(key)
    memo.set(key, hit)
    return hit
  }
  const html = await highlightCode(code, language)
  memo.set(key, html)
  if (memo.size > MEMO_LIMIT) memo.delete(memo.keys().next().value!)
  return html
}

/**
 * Replaces every converter-written code block with its highlighted form ("Ferncast" theme).
 * An unknown or missing language is highlighted as plain text. HTML without code blocks is
 * answered unchanged, without creating the highlighter.
 */
export async function highlightCodeBlocks(html: string): Promise<string> {
  const blocks = [...html.matchAll(CODE_BLOCK)]
  if (blocks.length === 0) return html
  const rendered = await Promise.all(
    blocks.map((block) => highlightMemoised(decodeEntities(block[2] ?? ""), block[1] ?? "")),
  )
  // Rebuilt from the match positions, so each block's result lands exactly where it stood.
  let out = ""
  let from = 0
  blocks.forEach((block, index) => {
    out += html.slice(from, block.index) + rendered[index]
    from = block.index + block[0].length
  })
  return out + html.slice(from)
}
