import { describe, expect, it } from "vitest"
import { badge, computeMarks, dragData, indent, KIND_COLOR, nameColor, parentLabel } from "./tree-model"

describe("file tree rows", () => {
  it.each([
    ["a file at level 2", 2, "file", 8],
    ["a file at level 0", 0, "file", 0],
    ["a directory at level 0", 0, "directory", 4],
    ["a directory at level 3", 3, "directory", 40],
  ] as const)("indents %s by its level", (_name, level, type, pixels) => {
    expect(indent(level, type)).toBe(pixels)
  })

  it.each([
    ["an added file", { ignored: false }, "add", true, KIND_COLOR.add, "A"],
    ["an ignored added file keeps the ignored colour", { ignored: true }, "add", true, "var(--text-weaker)", "A"],
    ["a deleted file", { ignored: false }, "del", true, KIND_COLOR.del, "D"],
    ["a mixed change", { ignored: false }, "mix", true, KIND_COLOR.mix, "M"],
    ["a kind that is not marked", { ignored: false }, "add", false, "var(--text-weak)", "A"],
    ["no change", { ignored: false }, undefined, false, "var(--text-weak)", undefined],
  ] as const)("colours %s", (_name, node, kind, marked, color, letter) => {
    expect(nameColor(node, kind, marked)).toBe(color)
    if (kind) expect(badge(kind)).toBe(letter)
  })

  it("marks the modified paths and every kind's path, none when both are empty", () => {
    expect(computeMarks([], new Map())).toBeUndefined()
    expect([...(computeMarks(["a.ts"], new Map([["src", "mix"]])) ?? [])]).toEqual(["a.ts", "src"])
  })

  it("drags a path as text and as an address", () => {
    expect(dragData("src/a b#1.ts")).toEqual({ "text/plain": "file:src/a b#1.ts", "text/uri-list": "file://src/a%20b%231.ts" })
    expect(parentLabel("src/lib/x.ts")).toBe("src/lib/")
    expect(parentLabel("x.ts")).toBe("")
  })
})
