import katex from "katex"
import { decodeEntities } from "./entities"

// A `pre`, `code` or `kbd` element with everything up to the nearest closing tag of any of the
// three: maths is never typeset inside code, preformatted text or key captions.
const PROTECTED = /(<(?:pre|code|kbd)\b[^>]*>[\s\S]*?<\/(?:pre|code|kbd)>)/i
// One tag (quoted attribute values may hold ">"), or a comment.
const TAG = /(<!--[\s\S]*?-->|<(?:[^>"']|"[^"]*"|'[^']*')*>)/
const DISPLAY = /\$\$([\s\S]+?)\$\$/g
// A single "$", then characters that are neither "$" nor "\" or a backslash pair ("\$" does not
// end the run), as few as possible, then a single "$".
// A typeset display formula stands as a NUL-marked placeholder meanwhile, which no inline run spans.
const INLINE = /(?<!\$)\$(?!\$)((?:[^$\\\0]|\\[^\n\0])+?)\$(?!\$)/g
const PLACEHOLDER = /\0(\d+)\0/g

function typeset(source: string, displayMode: boolean): string | undefined {
  try {
    return katex.renderToString(decodeEntities(source), {
      displayMode,
      throwOnError: false,
      trust: false,
      strict: "ignore",
    })
  } catch {
    return undefined
  }
}

/**
 * Typesets the maths in one run of HTML text (no tags): display maths between "$$" first, then
 * inline maths between single "$". The formula is decoded before KaTeX reads it, so "x &lt; y"
 * reaches it as "x < y"; a formula that KaTeX cannot render keeps its source and its marks.
 */
export function renderMathInText(text: string): string {
  if (!text.includes("$")) return text
  // KaTeX's markup repeats the source (for "\$" too), so the inline pass must not read it.
  const displays: string[] = []
  const held = text.replace(DISPLAY, (match, source: string) => {
    const rendered = typeset(source, true)
    if (rendered === undefined) return match
    displays.push(rendered)
    return `\0${displays.length - 1}\0`
  })
  const inline = held.replace(INLINE, (match, source: string) => typeset(source, false) ?? match)
  return displays.length ? inline.replace(PLACEHOLDER, (_match, index: string) => displays[Number(index)]!) : inline
}

/**
 * Typesets maths in converted Markdown: only in the text between tags, never inside an
 * attribute (where it would break the tag) and never inside `pre`, `code` or `kbd`.
 */
export function renderMathExpressions(html: string): string {
  if (!html.includes("$")) return html
  return html
    .split(PROTECTED)
    .map((piece, index) => {
      if (index % 2 === 1) return piece
      return piece
        .split(TAG)
        .map((part, partIndex) => (partIndex % 2 === 1 ? part : renderMathInText(part)))
        .join("")
    })
    .join("")
}
