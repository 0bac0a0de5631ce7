// Where a comment's marker sits beside a diff: found among the renderer's rows in its shadow root.

import type { SelectedLineRange, SelectionSide } from "../code/types"

/** The side of a rendered row: its line type, else the code column it lies in. */
export function findSide(element: Element): SelectionSide {
  const typed = element.closest("[data-line-type]")?.getAttribute("data-line-type")
  if (typed === "change-deletion") return "deletions"
  if (typed === "change-addition" || typed === "change-additions") return "additions"
  const code = element.closest("[data-code]")
  return code?.hasAttribute("data-deletions") ? "deletions" : "additions"
}

function findLine(root: ParentNode, line: number, side: SelectionSide | undefined): HTMLElement | undefined {
  const rows = Array.from(root.querySelectorAll<HTMLElement>(`[data-line="${line}"], [data-alt-line="${line}"]`))
  if (rows.length === 0) return undefined
  return (side && rows.find((row) => findSide(row) === side)) || rows[0]
}

/** The marker's top relative to the wrapper, beside the lower of the range's two ends. */
export function rangeTop(root: ParentNode | null | undefined, wrapperTop: number, range: SelectedLineRange) {
  if (!root) return undefined
  const start = findLine(root, range.start, range.side)
  const end = findLine(root, range.end, range.endSide ?? range.side)
  const boxes = [start, end].filter((row): row is HTMLElement => !!row).map((row) => row.getBoundingClientRect())
  if (boxes.length === 0) return undefined
  const lower = boxes.reduce((a, b) => (b.top > a.top ? b : a))
  return lower.top - wrapperTop + Math.max(0, (lower.height - 20) / 2)
}
