// Finding a query in the text cells of a rendered view.

import { textCells } from "../rows"

/** Runs of ASCII capitals (lower-cased together), or one character outside ASCII. */
const FOLDED = /[A-Z]+|[^\x00-\x7f]/gu

/**
 * Lower-cases text one character at a time, keeping any character whose lower form has another
 * length ("İ" lower-cases to two code units), so that offsets in the folded text are offsets in the
 * original text.
 */
export function foldCase(text: string): string {
  return text.replace(FOLDED, (run) => {
    if (run.charCodeAt(0) < 0x80) return run.toLowerCase()
    const lower = run.toLowerCase()
    return lower.length === run.length ? lower : run
  })
}

/** Start offsets of the query in the text, case-insensitively, without overlaps. */
export function findOffsets(text: string, query: string): number[] {
  const needle = foldCase(query)
  if (needle.length === 0) return []
  const haystack = foldCase(text)
  const offsets: number[] = []
  for (let at = haystack.indexOf(needle); at !== -1; at = haystack.indexOf(needle, at + needle.length)) offsets.push(at)
  return offsets
}

interface TextIndex {
  nodes: Text[]
  /** The text length up to and including each node. */
  ends: number[]
}

function indexText(cell: Element): TextIndex {
  const walker = cell.ownerDocument.createTreeWalker(cell, NodeFilter.SHOW_TEXT)
  const nodes: Text[] = []
  const ends: number[] = []
  let total = 0
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    total += (node as Text).data.length
    nodes.push(node as Text)
    ends.push(total)
  }
  return { nodes, ends }
}

/**
 * The text node and offset of a position in the cell: the first node whose end reaches it, or for
 * a match's start the first node that goes past it, so a match never starts at a token's end.
 */
function locate(index: TextIndex, position: number, start = false): [Text, number] | undefined {
  let low = 0
  let high = index.ends.length - 1
  while (low < high) {
    const middle = (low + high) >> 1
    const end = index.ends[middle] as number
    if (start ? end > position : end >= position) high = middle
    else low = middle + 1
  }
  const node = index.nodes[low]
  if (!node) return undefined
  const before = (index.ends[low] as number) - node.data.length
  return [node, position - before]
}

/** A match drawn in the view: its range, and its row's line and offset within the row's text. */
export interface DrawnMatch {
  range: Range
  line: number | undefined
  offset: number
}

/** Every match of the query in the text cells of the root, in document order, with its place. */
export function scanFindDrawn(root: ParentNode, query: string): DrawnMatch[] {
  const found: DrawnMatch[] = []
  if (query.length === 0) return found
  for (const cell of textCells(root)) {
    const text = cell.textContent ?? ""
    if (text.length === 0) continue
    const offsets = findOffsets(text, query)
    if (offsets.length === 0) continue
    const index = indexText(cell)
    const lineText = cell.closest("[data-line]")?.getAttribute("data-line")
    const line = lineText ? Number.parseInt(lineText, 10) : Number.NaN
    for (const offset of offsets) {
      const start = locate(index, offset, true)
      const end = locate(index, offset + query.length)
      if (!start || !end) continue
      const range = cell.ownerDocument.createRange()
      range.setStart(start[0], start[1])
      range.setEnd(end[0], end[1])
      found.push({ range, line: Number.isNaN(line) ? undefined : line, offset })
    }
  }
  return found
}

/** Ranges of every match of the query in the text cells of the root, in document order. */
export function scanFind(root: ParentNode, query: string): Range[] {
  return scanFindDrawn(root, query).map((match) => match.range)
}
