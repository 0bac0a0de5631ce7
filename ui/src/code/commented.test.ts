import { afterEach, describe, expect, it } from "vitest"
import { markCodeComments, markDiffComments } from "./commented"
import { makeView, unifiedRows } from "./test-fixture"

let remove: (() => void) | undefined
afterEach(() => remove?.())

const marked = (root: ShadowRoot, selector: string) =>
  Array.from(root.querySelectorAll(`${selector}[data-comment-selected]`)).map(
    (row) => row.getAttribute("data-line") ?? row.getAttribute("data-column-number"),
  )

describe("commented lines", () => {
  it("shades overlapping code ranges as one block, skips a range outside the file and clears old marks", () => {
    const made = makeView({ additions: [1, 2, 3, 4, 5].map((line) => ({ line, index: String(line - 1) })) }, "file")
    remove = made.remove
    markCodeComments(made.root, [{ start: 1, end: 1 }])
    markCodeComments(made.root, [
      { start: 3, end: 2 },
      { start: 3, end: 4 },
      { start: 40, end: 41 },
    ])
    expect(marked(made.root, "[data-line]")).toEqual(["2", "3", "4"])
    expect(marked(made.root, "[data-column-number]")).toEqual(["2", "3", "4"])
  })

  it("marks a diff range by row index in number and text groups, with the annotation row after it", () => {
    const rows = unifiedRows()
    rows[13] = { ...rows[13]!, annotation: true }
    const made = makeView({ additions: rows })
    remove = made.remove
    markDiffComments(made.root, [
      { start: 9, end: 9, side: "additions" },
      { start: 2, end: 3 },
      { start: 99, end: 100 },
    ])
    expect(marked(made.root, "[data-content] > [data-line]")).toEqual(["2", "3", "9"])
    expect(marked(made.root, "[data-column-number]")).toEqual(["2", "3", "9"])
    expect(made.root.querySelector("[data-line-annotation]")!.hasAttribute("data-comment-selected")).toBe(true)
    expect(made.root.querySelector('[data-gutter-buffer="annotation"]')!.hasAttribute("data-comment-selected")).toBe(true)
  })

  it("marks the drawn part of a range reaching beyond a windowed diff's rows", () => {
    const made = makeView({ additions: unifiedRows().slice(4, 20) })
    remove = made.remove
    const lines = (ranges: { start: number; end: number }[]) => {
      markDiffComments(made.root, ranges, true)
      return marked(made.root, "[data-content] > [data-line]")
    }
    expect(lines([{ start: 2, end: 6 }])).toEqual(["5", "6"])
    expect(lines([{ start: 90, end: 14 }])).toEqual(["14", "15"])
    expect(lines([{ start: 1, end: 3 }])).toEqual([])
  })

  it("marks a range from deletions to additions across the change", () => {
    const made = makeView({ additions: unifiedRows() })
    remove = made.remove
    markDiffComments(made.root, [{ start: 11, end: 9, side: "deletions", endSide: "additions" }])
    const rows = Array.from(made.root.querySelectorAll("[data-content] > [data-comment-selected]"))
    expect(rows.map((row) => `${row.getAttribute("data-line-type")}:${row.getAttribute("data-line")}`)).toEqual([
      "change-deletion:11",
      "change-deletion:12",
      "change-addition:8",
      "change-addition:9",
    ])
  })
})
