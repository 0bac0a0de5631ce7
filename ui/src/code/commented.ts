// Marks the rows that carry line comments with `data-comment-selected`. The renderer draws each
// code column as a number group and a text group; both get the mark.

import { isSplit, lineIndex, rowPosition } from "./rows"
import type { SelectedLineRange } from "./types"

const MARK = "data-comment-selected"

function clearMarks(root: ParentNode) {
  for (const marked of Array.from(root.querySelectorAll(`[${MARK}]`))) marked.removeAttribute(MARK)
}

function isAnnotation(element: Element | null): boolean {
  return (
    element !== null &&
    (element.hasAttribute("data-line-annotation") || element.getAttribute("data-gutter-buffer") === "annotation")
  )
}

function markWithAnnotation(row: Element) {
  row.setAttribute(MARK, "")
  const next = row.nextElementSibling
  if (isAnnotation(next)) next?.setAttribute(MARK, "")
}

/** The groups of rows of a code column: its number and text groups, or the column itself. */
function rowGroups(column: Element): Element[] {
  const groups = Array.from(column.querySelectorAll(":scope > [data-gutter], :scope > [data-content]"))
  return groups.length > 0 ? groups : [column]
}

/**
 * Diff: every row whose index lies in a range's rows, in each code column; unplaceable ranges are
 * skipped. A windowed view (`windowed`) marks the drawn part of a range that reaches beyond its rows.
 */
export function markDiffComments(root: ParentNode, ranges: readonly SelectedLineRange[], windowed = false) {
  clearMarks(root)
  const split = isSplit(root)
  const groups = Array.from(root.querySelectorAll("[data-code]")).flatMap(rowGroups)
  for (const range of ranges) {
    const startSide = range.side ?? "additions"
    const endSide = range.endSide ?? startSide
    const first = rowPosition(root, range.start, startSide, windowed)
    const last = range.start === range.end && startSide === endSide ? first : rowPosition(root, range.end, endSide, windowed)
    if (first === undefined || last === undefined) continue
    const low = Math.min(first, last)
    const high = Math.max(first, last)
    for (const group of groups) {
      for (const row of Array.from(group.children)) {
        if (isAnnotation(row)) continue
        const index = lineIndex(row, split)
        if (index === undefined) continue
        if (index > high) break
        if (index >= low) markWithAnnotation(row)
      }
    }
  }
}

function lineOf(row: Element): number {
  return Number.parseInt(row.getAttribute("data-line") ?? row.getAttribute("data-column-number") ?? "", 10)
}

/** Code: every row (and number cell) from max(1, the smaller line) to the larger line. */
export function markCodeComments(root: ParentNode, ranges: readonly SelectedLineRange[]) {
  clearMarks(root)
  if (ranges.length === 0) return
  const rows = Array.from(root.querySelectorAll("[data-line], [data-column-number]"))
  for (const range of ranges) {
    const low = Math.max(1, Math.min(range.start, range.end))
    const high = Math.max(range.start, range.end)
    for (const row of rows) {
      const line = lineOf(row)
      if (line >= low && line <= high) markWithAnnotation(row)
    }
  }
}
