import { checksum } from "@larkspan/ui/text"
import { describe, expect, it } from "vitest"
import { isPromptEqual, keyForItem, type PromptPart, promptLength, shareParts, withOffsets } from "./types"

const text = (content: string): PromptPart => ({ type: "text", content, start: 0, end: 0 })
const file = (path: string, selection?: { startLine: number; endLine: number; startChar: number; endChar: number }): PromptPart => ({
  type: "file",
  path,
  content: `@${path}`,
  start: 0,
  end: 0,
  ...(selection ? { selection } : {}),
})
const lines = (startLine: number, endLine: number) => ({ startLine, endLine, startChar: 0, endChar: 0 })

describe("keyForItem", () => {
  it.each([
    ["a file without a selection", { type: "file", path: "src/a.ts" }, "file:src/a.ts:undefined:undefined"],
    ["a file with lines", { type: "file", path: "src/a.ts", selection: lines(3, 9) }, "file:src/a.ts:3:9"],
    ["a comment id wins over the comment", { type: "file", path: "a", selection: lines(1, 1), comment: "x", commentID: "c1" }, "file:a:1:1:c=c1"],
    ["a blank comment adds nothing", { type: "file", path: "a", comment: "   " }, "file:a:undefined:undefined"],
    ["another type is its type", { type: "symbol", path: "a" }, "symbol"],
  ])("%s", (_, item, key) => {
    expect(keyForItem(item)).toBe(key)
  })

  it("keys a comment by the first 8 characters of the trimmed comment's checksum", () => {
    const key = keyForItem({ type: "file", path: "a", comment: "  fix this  " })
    expect(key).toBe(`file:a:undefined:undefined:c=${checksum("fix this")!.slice(0, 8)}`)
    expect(keyForItem({ type: "file", path: "a", comment: "fix this" })).toBe(key)
  })
})

describe("isPromptEqual", () => {
  it.each([
    ["same texts", [text("a")], [text("a")], true],
    ["texts differ", [text("a")], [text("b")], false],
    ["offsets do not matter", [{ ...text("a"), start: 5, end: 6 } as PromptPart], [text("a")], true],
    ["part counts differ", [text("a")], [text("a"), text("")], false],
    ["file paths", [file("x")], [file("x")], true],
    ["file selection absent on one side", [file("x", lines(1, 2))], [file("x")], false],
    ["file selections all equal", [file("x", lines(1, 2))], [file("x", lines(1, 2))], true],
    ["file selection chars differ", [file("x", lines(1, 2))], [file("x", { ...lines(1, 2), endChar: 3 })], false],
    ["agents by name", [{ type: "agent", name: "a", content: "@a", start: 0, end: 2 }], [{ type: "agent", name: "a", content: "@other", start: 0, end: 6 }], true],
    ["images by id", [{ type: "image", id: "1", filename: "a", mime: "image/png", dataUrl: "x" }], [{ type: "image", id: "2", filename: "a", mime: "image/png", dataUrl: "x" }], false],
    ["types differ", [text("@x")], [file("x")], false],
  ] as Array<[string, PromptPart[], PromptPart[], boolean]>)("%s", (_, a, b, equal) => {
    expect(isPromptEqual(a, b)).toBe(equal)
  })
})

it("promptLength counts contents only and withOffsets lays offsets with images last", () => {
  const prompt = withOffsets([text("ab"), { type: "image", id: "i", filename: "f", mime: "image/png", dataUrl: "d" }, file("x")])
  expect(prompt.map((part) => (part.type === "image" ? part.type : [part.start, part.end]))).toEqual([[0, 2], [2, 4], "image"])
  expect(promptLength(prompt)).toBe(4)
  expect(withOffsets([{ type: "image", id: "i", filename: "f", mime: "image/png", dataUrl: "d" }])[0]).toEqual(text(""))
})

describe("shareParts", () => {
  const image = (id: string, dataUrl = "data:image/png;base64,AAAA"): PromptPart => ({ type: "image", id, filename: "a.png", mime: "image/png", dataUrl })
  const previous = withOffsets([text("see "), file("a.ts", lines(1, 2)), text(" end"), image("i1"), image("i2")])
  // Which parts of the result are the previous ones (by place in `previous`), or "new".
  const origins = (result: PromptPart[]) => result.map((part) => (previous.includes(part) ? previous.indexOf(part) : "new"))

  it.each([
    ["text typed at the end keeps the pill and the images", [text("see "), file("a.ts", lines(1, 2)), text(" ends"), image("i1"), image("i2")], [0, 1, "new", 3, 4]],
    ["text typed at the start moves the pill's offsets", [text("see: "), file("a.ts", lines(1, 2)), text(" end"), image("i1"), image("i2")], ["new", "new", "new", 3, 4]],
    ["a new selection is a new pill", [text("see "), file("a.ts", lines(1, 3)), text(" end"), image("i1"), image("i2")], [0, "new", 2, 3, 4]],
    ["an image found by its id after a pill was removed", [text("see  end"), image("i2")], ["new", 4]],
    ["an image of the same id with other data is new", [text("see "), file("a.ts", lines(1, 2)), text(" end"), image("i1", "data:x"), image("i2")], [0, 1, 2, "new", 4]],
  ] as Array<[string, PromptPart[], Array<number | "new">]>)("%s", (_, next, expected) => {
    const result = shareParts(previous, withOffsets(next))
    expect(origins(result)).toEqual(expected)
    expect(result).toEqual(withOffsets(next))
  })

  it("answers a new list even when nothing changed, so that the change is still announced", () => {
    const same = withOffsets(structuredClone(previous))
    const result = shareParts(previous, same)
    expect(result).not.toBe(previous)
    expect(origins(result)).toEqual([0, 1, 2, 3, 4])
    expect(shareParts(undefined, same)).toBe(same)
  })
})
