import { describe, expect, it } from "vitest"
import { diffLineArrays, splitLines, unifiedPatch } from "./line-diff"

const rebuild = (ops: ReturnType<typeof diffLineArrays>, side: "old" | "new") =>
  ops
    .filter((op) => op.kind === "equal" || op.kind === (side === "old" ? "delete" : "insert"))
    .map((op) => op.line)
    .join("")

describe("the fast line diff", () => {
  it.each([
    ["", ""],
    ["", "a\n"],
    ["a\nb\nc\n", "a\nB\nc\n"],
    ["x\ny\nz", "x\nY\nz\nw"],
    ["}\n}\n}\n", "}\n}\n"],
    ["a\nb\nc\nd\ne\nf\n", "f\ne\nd\nc\nb\na\n"],
    ["one\ntwo\n", "one\ntwo"],
  ])("turns %j into %j", (before, after) => {
    const ops = diffLineArrays(splitLines(before), splitLines(after))
    expect(rebuild(ops, "old")).toBe(before)
    expect(rebuild(ops, "new")).toBe(after)
  })

  it.each([
    ["one added between repeated blocks", "{\n}\n{\n}\n", "{\n}\nx\n{\n}\n", 0, 1],
    ["one of three braces dropped", "}\n}\n}\n", "}\n}\n", 1, 0],
    ["a blank line changed among blanks", "\n\n\n\n", "\n\nx\n\n", 1, 1],
  ])("changes only what changed where no line is unique: %s", (_, before, after, deletions, insertions) => {
    const ops = diffLineArrays(splitLines(before), splitLines(after))
    expect(ops.filter((op) => op.kind === "delete")).toHaveLength(deletions)
    expect(ops.filter((op) => op.kind === "insert")).toHaveLength(insertions)
    expect(rebuild(ops, "old")).toBe(before)
    expect(rebuild(ops, "new")).toBe(after)
  })

  it("writes the patch as the renderer's own diff does", () => {
    expect(unifiedPatch("a.ts", "x\ny\nz", "x\nY\nz\nw")).toBe(
      "Index: a.ts\n===================================================================\n--- a.ts\n+++ a.ts\n" +
        "@@ -1,3 +1,4 @@\n x\n-y\n-z\n\\ No newline at end of file\n+Y\n+z\n+w\n\\ No newline at end of file\n",
    )
    expect(unifiedPatch("a.ts", "", "new\n")).toContain("@@ -0,0 +1,1 @@\n+new\n")
  })

  it("keeps far-apart changes in separate hunks with three lines of context", () => {
    const lines = Array.from({ length: 40 }, (_, index) => `line ${index + 1}\n`)
    const changed = [...lines]
    changed[4] = "five\n"
    changed[30] = "thirty-one\n"
    const headers = unifiedPatch("f", lines.join(""), changed.join("")).match(/^@@.*@@$/gm)
    expect(headers).toEqual(["@@ -2,7 +2,7 @@", "@@ -28,7 +28,7 @@"])
  })

  it("finds each of thousands of changed lines as one deletion and one insertion", () => {
    const lines = Array.from({ length: 20_000 }, (_, index) => `export const value${index} = ${index}\n`)
    const changed = lines.map((line, index) => (index % 4 === 0 ? line.replace("=", "= 1 +") : line))
    const ops = diffLineArrays(lines, changed)
    expect(ops.filter((op) => op.kind === "delete")).toHaveLength(5_000)
    expect(ops.filter((op) => op.kind === "insert")).toHaveLength(5_000)
  })
})
