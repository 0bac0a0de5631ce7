// The large-file path of the code and diff views: above a size they draw only the rows near the
// viewport (the renderer's virtualised components), so what needs every line (find, a line's place)
// is answered from the text instead of the drawn rows.

import { foldCase } from "./find/scan"

/** From this many lines on, a file is drawn in a window around the viewport. */
export const LARGE_FILE_LINES = 2_000


/** Row height the views are styled with (`--diffs-line-height`), the estimate for rows not drawn yet. */
export const ROW_HEIGHT = 24

/** The renderer's size estimates for the windowed views: our rows, no header, no block padding. */
export const WINDOW_METRICS = { hunkLineCount: 50, lineHeight: ROW_HEIGHT, diffHeaderHeight: 0, spacing: 0 }

/** Pixels drawn beyond each edge of the viewport, so a fast scroll rarely shows empty rows. */
export const OVERSCROLL = 1_200

export function isLargeFile(lines: number): boolean {
  return lines >= LARGE_FILE_LINES
}

/** The lines of a text as the views count them: one more than its line breaks. */
export function countLines(text: string): number {
  let lines = 1
  for (let at = text.indexOf("\n"); at !== -1; at = text.indexOf("\n", at + 1)) lines++
  return lines
}

/** A change is drawn in a window when its two versions together reach twice that size. */
export function isLargeChange(oldLines: number, newLines: number): boolean {
  return oldLines + newLines >= 2 * LARGE_FILE_LINES
}

/** A match of the find query in a text: its line (from 1) and its offset within that line. */
export interface TextMatch {
  line: number
  offset: number
}

/** Searching one text many times: the text is case-folded and its lines found once. */
export interface TextSearch {
  text: string
  /**
   * Every match of the query, case-insensitively and without overlaps, in reading order. A match
   * never spans a line break, as in the drawn rows.
   */
  find: (query: string) => TextMatch[]
}

export function createTextSearch(text: string): TextSearch {
  const folded = foldCase(text)
  const starts = [0]
  for (let at = text.indexOf("\n"); at !== -1; at = text.indexOf("\n", at + 1)) starts.push(at + 1)
  const lineOf = (offset: number) => {
    let low = 0
    let high = starts.length - 1
    while (low < high) {
      const middle = (low + high + 1) >> 1
      if ((starts[middle] as number) <= offset) low = middle
      else high = middle - 1
    }
    return low
  }
  const find = (query: string) => {
    const matches: TextMatch[] = []
    if (query.length === 0 || query.includes("\n") || query.includes("\r")) return matches
    const needle = foldCase(query)
    for (let at = folded.indexOf(needle); at !== -1; at = folded.indexOf(needle, at + needle.length)) {
      const index = lineOf(at)
      matches.push({ line: index + 1, offset: at - (starts[index] as number) })
    }
    return matches
  }
  return { text, find }
}

export function findTextMatches(text: string, query: string): TextMatch[] {
  return createTextSearch(text).find(query)
}

export const matchKey = (match: TextMatch) => `${match.line}:${match.offset}`

/**
 * The scroll position that shows a row in the middle of the scroller's view, kept within what
 * the scroller can reach. `rowTop` is the row's distance from the top of the scrolled content.
 */
export function centeredScrollTop(rowTop: number, rowHeight: number, viewHeight: number, scrollHeight: number): number {
  const wanted = rowTop + rowHeight / 2 - viewHeight / 2
  return Math.max(0, Math.min(Math.round(wanted), Math.max(0, scrollHeight - viewHeight)))
}
