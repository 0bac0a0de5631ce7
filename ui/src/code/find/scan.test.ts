import { afterEach, describe, expect, it } from "vitest"
import { makeView } from "../test-fixture"
import { findCounter, stepIndex } from "./create-find"
import { findOffsets, foldCase, scanFind } from "./scan"

let remove: (() => void) | undefined
afterEach(() => remove?.())

describe("findOffsets", () => {
  it.each([
    ["aaa", "aa", [0]],
    ["abcABC", "abc", [0, 3]],
    ["Needle needle", "NEEDLE", [0, 7]],
    ["text", "", []],
    ["short", "longer than text", []],
  ])("finds %j in %j", (text, query, expected) => {
    expect(findOffsets(text, query)).toEqual(expected)
  })

  it("keeps offsets where lower-casing changes a character's length", () => {
    // "İ" lower-cases to "i̇", two code units; folding keeps it, so "stanbul" stays at offset 2.
    expect("İ".toLowerCase()).toHaveLength(2)
    expect(foldCase("xİSTANBUL")).toBe("xİstanbul")
    expect(findOffsets('"İstanbul" İ', "STANBUL")).toEqual([2])
    expect(findOffsets("aİb İ", "İ")).toEqual([1, 4])
  })
})

describe("scanFind", () => {
  it("maps matches across a cell's text nodes, never across lines", () => {
    const made = makeView(
      {
        additions: [
          { line: 1, index: "0", text: "<span>const </span><span>ne</span><span>edle</span> = 1" },
          { line: 2, index: "1", text: "<span>İİ needle</span>" },
          { line: 3, index: "2", text: "nee" },
          { line: 4, index: "3", text: "dle" },
        ],
      },
      "file",
    )
    remove = made.remove
    const ranges = scanFind(made.root, "needle")
    expect(ranges.map((range) => range.toString())).toEqual(["needle", "needle"])
    expect(ranges[0]!.startContainer.textContent).toBe("ne")
    expect(ranges[0]!.endContainer.textContent).toBe("edle")
    expect(scanFind(made.root, "")).toEqual([])
  })
})

describe("the counter and steps", () => {
  it("shows 0/0 without matches and n/m otherwise", () => {
    expect(findCounter(0, 0)).toBe("0/0")
    expect(findCounter(2, 3)).toBe("3/3")
  })

  it.each([
    [2, 1, 3, 0],
    [0, -1, 3, 2],
    [1, 1, 3, 2],
    [0, 1, 0, 0],
  ])("from %i by %i of %i goes to %i", (index, delta, count, expected) => {
    expect(stepIndex(index, delta, count)).toBe(expected)
  })
})
