import { describe, expect, it } from "vitest"
import { revealScrollTop, rowPadding, rowWindow } from "./row-window"

// A list of 400 rows 34 px apart (13,600 px) and a view 680 px (20 rows) high, two rows of margin.
const drawn = (listTop: number, viewTop: number) => rowWindow({ count: 400, pitch: 34, listTop, viewTop, viewHeight: 680, overscan: 2 })

describe("the drawn rows of a sidebar list", () => {
  it.each([
    { case: "the list starts at the view's top", listTop: 0, viewTop: 0, expected: { start: 0, end: 22 } },
    { case: "the list starts 300 px down the view", listTop: 300, viewTop: 0, expected: { start: 0, end: 14 } },
    { case: "the view is inside the list", listTop: 100, viewTop: 3_500, expected: { start: 98, end: 122 } },
    { case: "the view shows the list's end", listTop: 0, viewTop: 13_600 - 680, expected: { start: 378, end: 400 } },
    { case: "the list starts just below the view: its margin only", listTop: 700, viewTop: 0, expected: { start: 0, end: 2 } },
    { case: "the list is wholly below the view and its margin", listTop: 5_000, viewTop: 0, expected: { start: 0, end: 0 } },
    { case: "the list is wholly above the view", listTop: 0, viewTop: 20_000, expected: { start: 400, end: 400 } },
  ])("$case", ({ listTop, viewTop, expected }) => {
    expect(drawn(listTop, viewTop)).toEqual(expected)
  })

  it("keeps the list's height whatever is drawn", () => {
    for (const range of [drawn(0, 0), drawn(100, 3_500), drawn(0, 20_000)]) {
      const padding = rowPadding(400, range, 34)
      expect(padding.top + (range.end - range.start) * 34 + padding.bottom).toBe(400 * 34)
    }
    expect(rowPadding(400, { start: 98, end: 122 }, 34)).toEqual({ top: 3_332, bottom: 9_452 })
  })

  it("draws nothing for an empty or unmeasured list, only the margin before the view is known, only the view without a margin", () => {
    expect(rowWindow({ count: 0, pitch: 34, listTop: 0, viewTop: 0, viewHeight: 680 })).toEqual({ start: 0, end: 0 })
    expect(rowWindow({ count: 400, pitch: 34, listTop: Number.POSITIVE_INFINITY, viewTop: 0, viewHeight: 680 })).toEqual({ start: 0, end: 0 })
    expect(rowWindow({ count: 400, pitch: 34, listTop: 0, viewTop: 0, viewHeight: 0, overscan: 2 })).toEqual({ start: 0, end: 2 })
    expect(rowWindow({ count: 400, pitch: 34, listTop: 100, viewTop: 3_500, viewHeight: 680, overscan: 0 })).toEqual({ start: 100, end: 120 })
  })
})

describe("revealScrollTop", () => {
  // A view from 1,000 to 1,500 px.
  it.each([
    { case: "a row in view stays", box: { top: 1_100, height: 32 }, expected: undefined },
    { case: "a row filling the view exactly stays", box: { top: 1_000, height: 500 }, expected: undefined },
    { case: "a row above comes to the top", box: { top: 900, height: 32 }, expected: 900 },
    { case: "a row cut at the top comes to the top", box: { top: 990, height: 32 }, expected: 990 },
    { case: "a row below comes to the bottom", box: { top: 1_600, height: 32 }, expected: 1_132 },
    { case: "a row cut at the bottom comes to the bottom", box: { top: 1_480, height: 32 }, expected: 1_012 },
    { case: "a box taller than the view shows its top", box: { top: 1_200, height: 600 }, expected: 1_200 },
  ])("$case", ({ box, expected }) => {
    expect(revealScrollTop(box, 1_000, 500)).toBe(expected)
  })
})
