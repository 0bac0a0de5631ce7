import { describe, expect, it } from "vitest"
import { previewOfLines, promptPreviewText, selectionFromLines } from "./selection"

const TEXT = "one\ntwo\nthree\nfour"

describe("line previews", () => {
  it.each([
    ["two lines at most", { startLine: 2, endLine: 4 }, "two\nthree"],
    ["a reversed range", { startLine: 3, endLine: 1 }, "one\ntwo"],
    ["a start below 1 is clamped", { startLine: -5, endLine: 1 }, "one"],
    ["a range past the end is empty", { startLine: 9, endLine: 12 }, undefined],
  ])("%s", (_name, range, expected) => {
    expect(previewOfLines(TEXT, range)).toBe(expected)
  })

  it("gives nothing for a file that is not loaded", () => {
    expect(previewOfLines(undefined, { startLine: 1, endLine: 2 })).toBeUndefined()
  })

  it("turns a line range in either direction into whole lines", () => {
    expect(selectionFromLines({ start: 9, end: 4 })).toEqual({ startLine: 4, endLine: 9, startChar: 0, endChar: 0 })
  })
})

describe("promptPreviewText", () => {
  it("writes mentions and images in brackets and trims the whole", () => {
    expect(
      promptPreviewText([
        { type: "text", content: "  look at " },
        { type: "file", path: "src/a.ts" },
        { type: "text", content: " with " },
        { type: "agent", name: "review" },
        { type: "image", filename: "shot.png" },
        { type: "text", content: "  " },
      ]),
    ).toBe("look at [file:src/a.ts] with @review[image:shot.png]")
  })
})
