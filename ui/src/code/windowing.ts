// The large-file path of the code and diff views: above a size they draw only the rows near the
// viewport (the renderer's virtualised components), so what needs every line (find, a line's place)
// is answered from the text instead of the drawn rows.

import { findOffsets } from "./find/scan"

/** From this many lines on, a file is drawn in a window around the viewport. */
export const LARGE_FILE_LINES = 2_000

/** The same for a change: lines of both versions together. */
export const LARGE_DIFF_LINES = 4_000

/** Row height the views are styled with (`--diffs-line-height`), the estimate for rows not drawn yet. */
export const ROW_HEIGHT = 24

/** The renderer's size estimates for the windowed views: our rows, no header, no block padding. */
export const WINDOW_METRICS = { hunkLineCount: 50, lineHeight: ROW_HEIGHT, diffHeaderHeight: 0, spacing: 0 }

/** Pixels drawn beyond each edge of the viewport, so a fast scroll rarely shows empty rows. */
export const OVERSCROLL = 1_200

export function isLargeFile(lines: number): boolean {
  return lines >= LARGE_FILE_LINES
}

/** A match of the find query in a text: its line (from 1) and its offset within that line. */
export interface TextMatch {
  line: number
  offset: number
}

/**
 * Every match of the query in the text, line by line (a match never spans a line break, as in the
 * drawn rows), case-insensitively and without overlaps, in reading order.
 */
export function findTextMatches(text: string, query: string): TextMatch[] {
  const matches: TextMatch[] = []
  if (query.length === 0 || query.includes("\n")) return matches
  let line = 1
  let start = 0
  while (start <= text.length) {
    let end = text.indexOf("\n", start)
    if (end === -1) end = text.length
    const content = text.charCodeAt(end - 1) === 13 ? text.slice(start, end - 1) : text.slice(start, end)
    if (content.length >= query.length) for (const offset of findOffsets(content, query)) matches.push({ line, offset })
    if (end === text.length) break
    start = end + 1
    line++
  }
  return matches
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
