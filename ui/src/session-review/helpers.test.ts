import { describe, expect, it } from "vitest"
import {
  changeBadge,
  commentPreview,
  dataUrl,
  dataUrlFromValue,
  diffId,
  estimatedDiffRows,
  getExtension,
  isAudioFile,
  isImageFile,
  normalizeMimeType,
  selectionLabel,
  splitReviewPath,
} from "./helpers"

describe("MIME types and extensions", () => {
  it.each([
    ["image/PNG; charset=binary", "image/png"],
    ["  audio/x-aac ", "audio/aac"],
    ["audio/x-m4a;codecs=mp4a", "audio/mp4"],
    ["", undefined],
    [";x=1", undefined],
    [undefined, undefined],
  ])("normalizeMimeType(%j) is %j", (input, expected) => {
    expect(normalizeMimeType(input)).toBe(expected)
  })

  it.each([
    ["a/b/photo.JPG", "jpg", true, false],
    ["archive.tar.gz", "gz", false, false],
    ["dir.v2/Makefile", undefined, false, false],
    ["song.opus", "opus", false, true],
    ["icon.heic", "heic", true, false],
    ["vector.svg", "svg", false, false],
  ])("%s has extension %j (image %j, audio %j)", (path, extension, image, audio) => {
    expect(getExtension(path)).toBe(extension)
    expect(isImageFile(path)).toBe(image)
    expect(isAudioFile(path)).toBe(audio)
  })
})

describe("picture sources", () => {
  it.each<[string, unknown, string | undefined]>([
    ["an image data URL as it is", "data:image/png;base64,AAA", "data:image/png;base64,AAA"],
    ["an old aac alias mended", "data:audio/x-aac;base64,AAA", "data:audio/aac;base64,AAA"],
    ["an old m4a alias mended", "data:audio/x-m4a;base64,AAA", "data:audio/mp4;base64,AAA"],
    ["another audio data URL as it is", "data:audio/ogg;base64,AAA", "data:audio/ogg;base64,AAA"],
    ["plain text: none", "const a = 1", undefined],
    ["an HTML data URL: none", "data:text/html;base64,PHNjcmlwdD4=", undefined],
    ["base64 image content", { content: "AAA", encoding: "base64", mimeType: "Image/PNG; x=1" }, "data:image/png;base64,AAA"],
    ["base64 content of another type: none", { content: "AAA", encoding: "base64", mimeType: "text/html" }, undefined],
    ["image content not in base64: none", { content: "<svg/>", mimeType: "image/svg+xml" }, undefined],
    ["content that is not text: none", { content: 5, encoding: "base64", mimeType: "image/png" }, undefined],
    ["nothing", undefined, undefined],
  ])("%s", (_name, value, expected) => {
    expect(dataUrlFromValue(value)).toBe(expected)
  })

  it("dataUrl takes only base64 image or audio content", () => {
    expect(dataUrl({ content: "AAA", encoding: "base64", mimeType: "audio/x-m4a" })).toBe("data:audio/mp4;base64,AAA")
    expect(dataUrl({ content: "AAA", encoding: "utf8", mimeType: "image/png" })).toBeUndefined()
    expect(dataUrl(undefined)).toBeUndefined()
  })

  it("diffId is stable per path and absent for the empty path", () => {
    expect(diffId("a/b.ts")).toBe(diffId("a/b.ts"))
    expect(diffId("a/b.ts")).not.toBe(diffId("a/c.ts"))
    expect(diffId("a/b.ts")).toMatch(/^session-review-diff-/)
    expect(diffId("")).toBeUndefined()
  })
})

describe("file headers", () => {
  const diff = (change: Record<string, unknown>) => ({ file: "a.ts", before: "x", after: "y", additions: 1, deletions: 1, ...change })
  it.each<[string, Record<string, unknown>, string]>([
    ["status added", { status: "added" }, "added"],
    ["empty before, text after", { before: "" }, "added"],
    ["status deleted", { status: "deleted" }, "removed"],
    ["empty after, text before", { after: "" }, "removed"],
    ["a changed image", { file: "p.png", before: { content: "A", encoding: "base64" }, after: { content: "B", encoding: "base64" } }, "modified"],
    ["an added image (status)", { file: "p.png", before: "", after: { content: "B" }, status: "added" }, "added"],
    ["a changed text file", {}, "counter"],
  ])("%s shows %s", (_name, change, expected) => {
    expect(changeBadge(diff(change) as never)).toBe(expected)
  })

  it("splits the directory from the name", () => {
    expect(splitReviewPath("a/b/c.ts")).toEqual({ directory: "a/b/", name: "c.ts" })
    expect(splitReviewPath("c.ts")).toEqual({ directory: "", name: "c.ts" })
  })
})

describe("comment label and preview", () => {
  const before = Array.from({ length: 14 }, (_, index) => `old ${index + 1}`).join("\n")
  const after = Array.from({ length: 14 }, (_, index) => `new ${index + 1}`).join("\n")

  it("labels 12→8 on the deletions side lines 8-12 and previews lines 8 and 9 of the before text", () => {
    const range = { start: 12, end: 8, side: "deletions" as const }
    expect(selectionLabel(range)).toBe("lines 8-12")
    expect(commentPreview({ before, after }, range)).toBe("old 8\nold 9")
  })

  it.each([
    ["one line of the after text", { start: 3, end: 3 }, "new 3"],
    ["the end side decides", { start: 2, end: 4, side: "deletions" as const, endSide: "additions" as const }, "new 2\nnew 3"],
    ["a range before line 1 starts at 1", { start: 0, end: 1 }, "new 1"],
    ["a range past the end", { start: 40, end: 41 }, undefined],
  ])("%s", (_name, range, expected) => {
    expect(commentPreview({ before, after }, range)).toBe(expected)
  })

  it("previews nothing from an empty or binary side", () => {
    expect(commentPreview({ before: "", after: { content: "A" } }, { start: 1, end: 2 })).toBeUndefined()
    expect(selectionLabel({ start: 5, end: 5 })).toBe("line 5")
  })
})

describe("the height a diff is expected to take before it draws", () => {
  const lines = (count: number) => Array.from({ length: count }, (_, index) => `line ${index}\n`).join("")
  it.each<[string, Record<string, unknown>, number]>([
    ["an added file shows every line", { before: "", after: lines(40), additions: 40, deletions: 0 }, 40],
    ["a deleted file shows every old line", { before: lines(30), after: "", additions: 0, deletions: 30 }, 30],
    ["a few changes in a long file show context around them", { before: lines(2000), after: lines(2000), additions: 2, deletions: 2 }, 18],
    ["a rewritten file shows no more than both versions hold", { before: lines(100), after: lines(100), additions: 100, deletions: 100 }, 200],
    ["an unterminated last line counts", { before: "", after: "a\nb", additions: 2, deletions: 0 }, 2],
    ["binary sides show nothing", { before: { content: "AA" }, after: { content: "AB" }, additions: 0, deletions: 0 }, 0],
  ])("%s", (_, change, rows) => {
    expect(estimatedDiffRows({ file: "f.ts", before: "", after: "", additions: 0, deletions: 0, ...change })).toBe(rows)
  })
})
