// Reading the renderer's rows: row indices, sides and line numbers of nodes in its shadow root.

import type { SelectedLineRange, SelectionSide } from "./types"

const ROW = "[data-line], [data-alt-line]"

function elementOf(node: Node | null): Element | null {
  if (!node) return null
  return node.nodeType === Node.ELEMENT_NODE ? (node as Element) : node.parentElement
}

/** The index of a row: the split layout's index when the row carries two, else its only one. */
export function lineIndex(element: Element, split: boolean): number | undefined {
  const text = element.getAttribute("data-line-index")
  if (text === null) return undefined
  const parts = text.split(",").map((part) => Number.parseInt(part.trim(), 10))
  const chosen = split && parts.length > 1 ? parts[1] : parts[0]
  return chosen === undefined || Number.isNaN(chosen) ? undefined : chosen
}

/** The side a node stands on: its row's change type decides, else its code column. */
export function findSide(node: Node | null): SelectionSide | undefined {
  const element = elementOf(node)
  if (!element) return undefined
  const row = element.closest("[data-line-type]")
  const type = row?.getAttribute("data-line-type")
  if (type === "change-deletion") return "deletions"
  if (type === "change-addition" || type === "change-additions") return "additions"
  const column = element.closest("[data-code]")
  if (!column) return undefined
  return column.hasAttribute("data-deletions") ? "deletions" : "additions"
}

/** Whether the rendered view is the split layout. */
export function isSplit(root: ParentNode): boolean {
  const pre = root.querySelector("pre")
  return pre?.getAttribute("data-diff-type") === "split" || pre?.getAttribute("data-type") === "split"
}

/** The cells that hold a line's text: the renderer's content cells, or its text rows. */
export function textCells(root: ParentNode): Element[] {
  const cells = root.querySelectorAll("[data-column-content]")
  return Array.from(cells.length > 0 ? cells : root.querySelectorAll("[data-line]"))
}

/** Every row (not annotation rows) of the view, in document order. */
export function rowsOf(root: ParentNode): Element[] {
  return Array.from(root.querySelectorAll(ROW)).filter((row) => !row.hasAttribute("data-line-annotation"))
}

/**
 * The row index of `line` on `side`: the first row numbered `line` (on either side) that stands on
 * that side, or whose other-side number is `line`.
 */
export function rowIndex(root: ParentNode, line: number, side: SelectionSide): number | undefined {
  const split = isSplit(root)
  const wanted = String(line)
  for (const row of rowsOf(root)) {
    const own = row.getAttribute("data-line")
    const alt = row.getAttribute("data-alt-line")
    if (own !== wanted && alt !== wanted) continue
    if (findSide(row) === side || alt === wanted) {
      const index = lineIndex(row, split)
      if (index !== undefined) return index
    }
  }
  return undefined
}

/** A row's line number on a side: its own number on its own side, else its other-side number. */
function lineOnSide(row: Element, side: SelectionSide): number | undefined {
  const text = findSide(row) === side ? row.getAttribute("data-line") : row.getAttribute("data-alt-line")
  const line = text === null ? Number.NaN : Number.parseInt(text, 10)
  return Number.isNaN(line) ? undefined : line
}

/**
 * Where a line stands against the rows a windowed view has drawn: before or after them, or
 * undefined when the drawn rows span it (or none are drawn on its side).
 */
export function outsideWindow(root: ParentNode, line: number, side: SelectionSide): "before" | "after" | undefined {
  let low = Number.POSITIVE_INFINITY
  let high = Number.NEGATIVE_INFINITY
  for (const row of rowsOf(root)) {
    const number = lineOnSide(row, side)
    if (number === undefined) continue
    if (number < low) low = number
    if (number > high) high = number
  }
  if (low > high) return undefined
  return line < low ? "before" : line > high ? "after" : undefined
}

/**
 * The row index of a line, or for a windowed view a line outside the drawn rows as -Infinity
 * (before them) or Infinity (after them). Undefined for a line the view lacks.
 */
export function rowPosition(root: ParentNode, line: number, side: SelectionSide, windowed: boolean): number | undefined {
  const index = rowIndex(root, line, side)
  if (index !== undefined || !windowed) return index
  const place = outsideWindow(root, line, side)
  return place === "before" ? Number.NEGATIVE_INFINITY : place === "after" ? Number.POSITIVE_INFINITY : undefined
}

export type FixedSelection =
  | { kind: "range"; range: SelectedLineRange }
  | { kind: "pending" }
  | { kind: "clear" }

/**
 * Normalises a diff selection against the rows on screen: a missing end clears it (or leaves it
 * pending while nothing is drawn yet); a range drawn bottom-up is turned round, sides and all. In a
 * windowed view (`windowed`) an end beyond the drawn rows is not missing: it is ordered as before
 * or after them.
 */
export function fixSelection(root: ParentNode, range: SelectedLineRange, windowed = false): FixedSelection {
  const startSide = range.side ?? "additions"
  const endSide = range.endSide ?? startSide
  const startRow = rowPosition(root, range.start, startSide, windowed)
  const endRow = rowPosition(root, range.end, endSide, windowed)
  if (startRow === undefined || endRow === undefined) {
    return rowsOf(root).length === 0 ? { kind: "pending" } : { kind: "clear" }
  }
  if (startRow <= endRow) return { kind: "range", range: { ...range } }
  const swapped: SelectedLineRange = { start: range.end, end: range.start }
  const newSide = range.endSide ?? range.side
  if (newSide) swapped.side = newSide
  if (range.side && range.endSide) swapped.endSide = range.side
  return { kind: "range", range: swapped }
}

/** The line of the nearest row around a node: `data-line`, or for the diff also `data-alt-line`. */
export function findLineNumber(node: Node | null, allowAlt: boolean): number | undefined {
  const element = elementOf(node)
  const row = element?.closest(allowAlt ? ROW : "[data-line]")
  if (!row) return undefined
  const text = row.getAttribute("data-line") ?? (allowAlt ? row.getAttribute("data-alt-line") : null)
  const line = text === null ? Number.NaN : Number.parseInt(text, 10)
  return Number.isNaN(line) ? undefined : line
}

export interface PointerLine {
  line?: number
  side?: SelectionSide
  onNumber: boolean
}

/** What a press or move points at, read from the event's composed path, innermost first. */
export function lineFromPath(path: EventTarget[], allowAlt: boolean): PointerLine {
  const result: PointerLine = { onNumber: false }
  let typedSide: SelectionSide | undefined
  let columnSide: SelectionSide | undefined
  for (const target of path) {
    if (!(target instanceof Element)) continue
    if (target.hasAttribute("data-column-number")) result.onNumber = true
    if (result.line === undefined) {
      const text = target.getAttribute("data-line") ?? (allowAlt ? target.getAttribute("data-alt-line") : null)
      const line = text === null ? Number.NaN : Number.parseInt(text, 10)
      if (!Number.isNaN(line)) result.line = line
    }
    const type = target.getAttribute("data-line-type")
    if (!typedSide && type) {
      if (type === "change-deletion") typedSide = "deletions"
      else if (type === "change-addition" || type === "change-additions") typedSide = "additions"
    }
    if (!columnSide && target.hasAttribute("data-code"))
      columnSide = target.hasAttribute("data-deletions") ? "deletions" : "additions"
  }
  if (allowAlt) result.side = typedSide ?? columnSide
  return result
}

/** Lines of a text: split at "\n", the piece after a final line break not counted, at least 1. */
export function lineCount(contents: string): number {
  const pieces = contents.split("\n").length
  return Math.max(1, contents.endsWith("\n") ? pieces - 1 : pieces)
}

/**
 * The selection a code view may show: none for null, for lines outside the file or without a
 * row; a range across sides, or on a deletions side the view lacks, as a plain range. A windowed
 * view (`windowed`) draws only some rows, so there the file's line count alone decides.
 */
export function clampCodeSelection(
  root: ParentNode,
  range: SelectedLineRange | null,
  lines: number,
  windowed = false,
): SelectedLineRange | null {
  if (!range) return null
  const low = Math.min(range.start, range.end)
  const high = Math.max(range.start, range.end)
  if (low < 1 || high > lines) return null
  if (!windowed) for (const line of [range.start, range.end]) if (!root.querySelector(`[data-line="${line}"]`)) return null
  if (range.endSide) return { start: range.start, end: range.end }
  if (range.side === "deletions" && !root.querySelector("[data-deletions]")) return { start: range.start, end: range.end }
  return range
}
