import { afterEach, describe, expect, it } from "vitest"
import {
  clampCodeSelection,
  findLineNumber,
  findSide,
  fixSelection,
  lineCount,
  lineFromPath,
  lineIndex,
  outsideWindow,
  rowIndex,
} from "./rows"
import { makeView, unifiedRows } from "./test-fixture"
import { selectionFromLines } from "./types"

let cleanup: (() => void) | undefined
afterEach(() => {
  cleanup?.()
  cleanup = undefined
})

function view(...args: Parameters<typeof makeView>) {
  const made = makeView(...args)
  cleanup = made.remove
  return made.root
}

function element(html: string): Element {
  const wrapper = document.createElement("div")
  wrapper.innerHTML = html
  return wrapper.firstElementChild as Element
}

describe("lineIndex", () => {
  it.each([
    ["3", false, 3],
    ["3", true, 3],
    ["12,7", false, 12],
    ["12,7", true, 7],
    [" 4 , 9 ", true, 9],
    ["x", false, undefined],
    [",", true, undefined],
  ] as const)("reads %j (split %s) as %s", (text, split, expected) => {
    expect(lineIndex(element(`<div data-line-index="${text}"></div>`), split)).toBe(expected)
  })

  it("has none without the attribute", () => {
    expect(lineIndex(element("<div></div>"), false)).toBeUndefined()
  })
})

describe("findSide", () => {
  it("goes by the row's change type, then by the code column", () => {
    const root = view({ deletions: [{ line: 2, index: "0" }], additions: [{ line: 2, type: "change-addition", index: "0" }] })
    const [oldRow, newRow] = Array.from(root.querySelectorAll("[data-content] > [data-line]"))
    expect(findSide(oldRow!.firstChild!.firstChild)).toBe("deletions")
    expect(findSide(newRow!)).toBe("additions")
    const unified = element(`<code data-code><div data-line-type="change-additions"><span>x</span></div></code>`)
    expect(findSide(unified.querySelector("span"))).toBe("additions")
    expect(findSide(element(`<div data-line-type="change-deletion"></div>`))).toBe("deletions")
    expect(findSide(null)).toBeUndefined()
  })
})

describe("rowIndex and fixSelection", () => {
  it("finds a line on its side, or through its other-side number", () => {
    const root = view({ additions: unifiedRows() })
    expect(rowIndex(root, 9, "deletions")).toBe(8)
    expect(rowIndex(root, 9, "additions")).toBe(13)
    expect(rowIndex(root, 3, "deletions")).toBe(2)
    expect(rowIndex(root, 99, "additions")).toBeUndefined()
  })

  it("turns a range drawn bottom-up round, sides and all", () => {
    const root = view({ additions: unifiedRows() })
    expect(fixSelection(root, { start: 12, end: 8, side: "additions", endSide: "deletions" })).toEqual({
      kind: "range",
      range: { start: 8, end: 12, side: "deletions", endSide: "additions" },
    })
    expect(fixSelection(root, { start: 12, end: 8 })).toEqual({ kind: "range", range: { start: 8, end: 12 } })
    expect(fixSelection(root, { start: 8, end: 12, side: "deletions" })).toEqual({
      kind: "range",
      range: { start: 8, end: 12, side: "deletions" },
    })
  })

  it("clears a range naming a line the diff lacks, and keeps one pending before the first rows", () => {
    expect(fixSelection(view({ additions: unifiedRows() }), { start: 8, end: 40 })).toEqual({ kind: "clear" })
    cleanup?.()
    expect(fixSelection(view({ additions: [] }), { start: 8, end: 12 })).toEqual({ kind: "pending" })
  })

  it("orders ends beyond a windowed diff's drawn rows instead of clearing", () => {
    // The window holds rows 4 to 19 of the change: lines 5 to 15.
    const root = view({ additions: unifiedRows().slice(4, 20) })
    expect([2, 30, 10].map((line) => outsideWindow(root, line, "additions"))).toEqual(["before", "after", undefined])
    expect(fixSelection(root, { start: 30, end: 2 }, true)).toEqual({ kind: "range", range: { start: 2, end: 30 } })
    expect(fixSelection(root, { start: 9, end: 40 }, true)).toEqual({ kind: "range", range: { start: 9, end: 40 } })
    expect(fixSelection(root, { start: 9, end: 40 })).toEqual({ kind: "clear" })
  })

  it("uses the split index in the split layout", () => {
    const root = view({
      deletions: [{ line: 1, index: "0,0" }, { line: 2, type: "change-deletion", index: "1,1" }],
      additions: [{ line: 1, index: "0,0" }, { line: 2, type: "change-addition", index: "2,1" }],
    })
    expect(rowIndex(root, 2, "additions")).toBe(1)
  })
})

describe("the code view's clamp", () => {
  const rows = [1, 2].map((line) => ({ line, index: String(line - 1) }))

  it.each([
    ["lines 2-3 of 2 clear", { start: 2, end: 3 }, null],
    ["line 0 clears", { start: 0, end: 1 }, null],
    ["a range across sides is plain", { start: 1, end: 2, side: "additions", endSide: "deletions" }, { start: 1, end: 2 }],
    ["deletions without a deletions column are plain", { start: 2, end: 1, side: "deletions" }, { start: 2, end: 1 }],
    ["other ranges stay", { start: 1, end: 2, side: "additions" }, { start: 1, end: 2, side: "additions" }],
  ] as const)("%s", (_, range, expected) => {
    const root = view({ additions: rows }, "file")
    expect(clampCodeSelection(root, range, lineCount("a\nb\n"))).toEqual(expected)
  })

  it("clears a line without a row, and null", () => {
    const root = view({ additions: [{ line: 1, index: "0" }] }, "file")
    expect(clampCodeSelection(root, { start: 1, end: 2 }, 2)).toBeNull()
    expect(clampCodeSelection(root, null, 2)).toBeNull()
  })

  it("keeps a line not drawn in a windowed view, within the file", () => {
    const root = view({ additions: [{ line: 1, index: "0" }] }, "file")
    expect(clampCodeSelection(root, { start: 900, end: 902 }, 5000, true)).toEqual({ start: 900, end: 902 })
    expect(clampCodeSelection(root, { start: 4999, end: 5001 }, 5000, true)).toBeNull()
  })
})

describe("lineCount", () => {
  it.each([
    ["", 1],
    ["a", 1],
    ["a\n", 1],
    ["a\nb\n", 2],
    ["a\nb", 2],
    ["\n\n", 2],
  ])("%j has %i lines", (text, lines) => {
    expect(lineCount(text)).toBe(lines)
  })
})

describe("pointer and selection lines", () => {
  it("reads the line, the side and a number cell from a composed path", () => {
    const root = view({ deletions: [{ line: 5, type: "change-deletion", index: "0" }], additions: [{ line: 6, index: "0" }] })
    const span = root.querySelector('[data-deletions] [data-line] span')!
    const path = [span.firstChild!, span, ...ancestors(span)]
    expect(lineFromPath(path, true)).toEqual({ line: 5, side: "deletions", onNumber: false })
    const number = root.querySelector("[data-additions] [data-column-number]")!
    expect(lineFromPath([number, ...ancestors(number)], true)).toMatchObject({ onNumber: true, side: "additions" })
    expect(findLineNumber(span.firstChild, false)).toBe(5)
    expect(findLineNumber(root.querySelector("pre"), true)).toBeUndefined()
  })
})

describe("selectionFromLines", () => {
  it("orders the lines and starts at character 0", () => {
    expect(selectionFromLines({ start: 12, end: 8 })).toEqual({ startLine: 8, endLine: 12, startChar: 0, endChar: 0 })
  })
})

function ancestors(node: Element): Element[] {
  const list: Element[] = []
  for (let at = node.parentElement; at; at = at.parentElement) list.push(at)
  return list
}
