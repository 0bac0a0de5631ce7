// Splits HTML into top-level pieces at the line ends the Markdown converter writes after each
// block, so that the stages of a streamed answer can work on the blocks that changed and reuse
// the rest. A piece boundary is a line feed outside every element; elements are tracked by a
// stack of open tag names (a closing tag pops up to its match and is ignored without one), the
// raw text of `script`, `style`, `textarea` and the like and comments are skipped. Markup the
// tracking misreads only gives fewer or odd pieces: every consumer treats each piece as a whole
// document of its own.

const VOID = new Set(["area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr", "param"])
const RAW_TEXT = new Set(["script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript", "plaintext"])
const TAG = /<(\/?)([A-Za-z][A-Za-z0-9-]*)(?:[^>"']|"[^"]*"|'[^']*')*?(\/?)>/y

export function splitBlocks(html: string): string[] {
  const pieces: string[] = []
  const open: string[] = []
  let start = 0
  let index = 0
  while (index < html.length) {
    const char = html[index]
    if (char === "\n" && open.length === 0) {
      pieces.push(html.slice(start, index + 1))
      start = index + 1
      index++
      continue
    }
    if (char !== "<") {
      const lt = html.indexOf("<", index)
      let next = lt < 0 ? html.length : lt
      if (open.length === 0) {
        const lineEnd = html.indexOf("\n", index)
        if (lineEnd >= 0 && lineEnd < next) next = lineEnd
      }
      index = next
      continue
    }
    if (html.startsWith("<!--", index)) {
      const end = html.indexOf("-->", index + 4)
      index = end < 0 ? html.length : end + 3
      continue
    }
    TAG.lastIndex = index
    const tag = TAG.exec(html)
    if (!tag) {
      index++
      continue
    }
    const name = tag[2]!.toLowerCase()
    index = TAG.lastIndex
    if (tag[1]) {
      const at = open.lastIndexOf(name)
      if (at >= 0) open.length = at
    } else if (!VOID.has(name) && !tag[3]) {
      if (RAW_TEXT.has(name)) {
        const closing = new RegExp(`</${name}`, "ig")
        closing.lastIndex = index
        index = closing.exec(html)?.index ?? html.length
      }
      open.push(name)
    }
  }
  if (start < html.length) pieces.push(html.slice(start))
  return pieces
}
