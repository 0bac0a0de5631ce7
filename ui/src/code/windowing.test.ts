import { describe, expect, it } from "vitest"
import { centeredScrollTop, findTextMatches, isLargeFile, LARGE_FILE_LINES } from "./windowing"

describe("findTextMatches", () => {
  it.each([
    ["blank query", "a\nb", "", []],
    ["a query with a line break never matches", "a\nb", "a\nb", []],
    ["one per line, lines from 1", "x\nax\n\nxx", "x", [[1, 0], [2, 1], [4, 0], [4, 1]]],
    ["no overlaps within a line", "aaa\naaaa", "aa", [[1, 0], [2, 0], [2, 2]]],
    ["case-insensitive", "Needle\nneedle NEEDLE", "needle", [[1, 0], [2, 0], [2, 7]]],
    ["carriage returns are not text", "ab\r\nab\r\n", "b", [[1, 1], [2, 1]]],
    ["a final line without a break", "one\ntwo", "two", [[2, 0]]],
    ["'İ' keeps later offsets", "İx x", "x", [[1, 1], [1, 3]]],
  ])("%s", (_, text, query, expected) => {
    expect(findTextMatches(text, query).map((match) => [match.line, match.offset])).toEqual(expected)
  })

  it("finds the same matches as a search of each drawn row, in a large text", () => {
    const lines = Array.from({ length: 20_000 }, (_, index) => `const value${index + 1} = ${index % 7}`)
    const found = findTextMatches(lines.join("\n"), "value1999")
    expect(found.map((match) => match.line)).toEqual([1999, ...Array.from({ length: 10 }, (_, i) => 19990 + i)])
  })
})

describe("centeredScrollTop", () => {
  it.each([
    ["a row in the middle", 10_000, 24, 600, 480_000, 10_000 + 12 - 300],
    ["a row near the top stops at 0", 48, 24, 600, 480_000, 0],
    ["a row near the end stops at the last position", 479_976, 24, 600, 480_000, 479_400],
    ["content shorter than the view", 100, 24, 600, 400, 0],
  ])("%s", (_, rowTop, rowHeight, viewHeight, scrollHeight, expected) => {
    expect(centeredScrollTop(rowTop, rowHeight, viewHeight, scrollHeight)).toBe(expected)
  })
})

it("windows files from the large-file size on", () => {
  expect([isLargeFile(LARGE_FILE_LINES - 1), isLargeFile(LARGE_FILE_LINES)]).toEqual([false, true])
})
