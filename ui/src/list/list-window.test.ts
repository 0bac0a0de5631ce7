import { describe, expect, it } from "vitest"
import { contentHeight, groupTops, rowTop, type WindowGroup, type WindowMetrics, windowRanges } from "./list-window"

// Rows of 10 px, headers of 20 px, a view of 50 px (five rows) and a margin of one row.
const sizes = (scrollTop: number, change: Partial<WindowMetrics> = {}): WindowMetrics => ({
  rowHeight: 10,
  headerHeight: 20,
  scrollTop,
  viewportHeight: 50,
  overscan: 1,
  ...change,
})

// Group tops: 0 (header, 100 rows), 1020 (header, 3 rows), 1070 (no header, 50 rows); 1570 in all.
const groups: WindowGroup[] = [
  { header: true, rows: 100 },
  { header: true, rows: 3 },
  { header: false, rows: 50 },
]

describe("the virtual window", () => {
  it("places groups, rows and the whole content from the shared sizes", () => {
    expect(groupTops(groups, sizes(0))).toEqual([0, 1020, 1070])
    expect(contentHeight(groups, sizes(0))).toBe(1570)
    expect(rowTop(groups, sizes(0), 0, 0)).toBe(20)
    expect(rowTop(groups, sizes(0), 1, 2)).toBe(1060)
    expect(rowTop(groups, sizes(0), 2, 49)).toBe(1560)
    expect(rowTop(groups, sizes(0), 7, 0)).toBe(0)
  })

  it.each([
    // At the top: the header takes 20 px, so rows 0-2 are in view, and one more below.
    { scrollTop: 0, expected: [{ start: 0, end: 4 }, { start: 0, end: 0 }, { start: 0, end: 0 }] },
    // Mid-way through the first group: rows 48-52 in view, one more each side.
    { scrollTop: 500, expected: [{ start: 47, end: 54 }, { start: 0, end: 0 }, { start: 0, end: 0 }] },
    // A view across all three groups' boundaries.
    { scrollTop: 1000, expected: [{ start: 97, end: 100 }, { start: 0, end: 2 }, { start: 0, end: 0 }] },
    { scrollTop: 1040, expected: [{ start: 100, end: 100 }, { start: 0, end: 3 }, { start: 0, end: 3 }] },
    // Scrolled to the end and past it (an elastic overscroll): the last rows, never beyond them.
    { scrollTop: 1520, expected: [{ start: 100, end: 100 }, { start: 3, end: 3 }, { start: 44, end: 50 }] },
    { scrollTop: 9000, expected: [{ start: 100, end: 100 }, { start: 3, end: 3 }, { start: 50, end: 50 }] },
    // A negative offset (overscroll at the top) reads as the top.
    { scrollTop: -40, expected: [{ start: 0, end: 4 }, { start: 0, end: 0 }, { start: 0, end: 0 }] },
  ])("draws the rows in view and a margin at offset $scrollTop", ({ scrollTop, expected }) => {
    expect(windowRanges(groups, sizes(scrollTop))).toEqual(expected)
  })

  it("draws every row of a short list, and nothing for no groups", () => {
    expect(windowRanges([{ header: false, rows: 3 }], sizes(0, { overscan: 8 }))).toEqual([{ start: 0, end: 3 }])
    expect(windowRanges([], sizes(0))).toEqual([])
  })

  it("stays finite before the rows are measured", () => {
    expect(windowRanges(groups, sizes(0, { rowHeight: 0, headerHeight: 0, viewportHeight: 0 }))).toEqual([
      { start: 0, end: 1 },
      { start: 0, end: 1 },
      { start: 0, end: 1 },
    ])
  })

  it("draws the same number of rows wherever the view is within one long group", () => {
    const long = [{ header: false, rows: 10_000 }]
    const counts = [0, 1234, 55_555, 77_777].map((offset) => {
      const [range] = windowRanges(long, sizes(offset))
      return range!.end - range!.start
    })
    expect(new Set(counts.slice(1)).size).toBe(1)
    expect(Math.max(...counts)).toBeLessThanOrEqual(5 + 2 + 1)
  })
})
