import { describe, expect, it } from "vitest"
import { flattenTree, visibleRows } from "./tree-rows"

const shape = (listing: Record<string, string[]>, expanded: string[]) => ({
  childPaths: (dir: string) => listing[dir] ?? [],
  expanded: new Set(expanded),
})

describe("flattenTree", () => {
  const listing = {
    "": ["a", "c", "d", "top.ts"],
    a: ["a/b", "a/x.ts"],
    "a/b": ["a/b/deep.ts"],
    c: [],
    d: ["d/hidden.ts"],
  }

  it("puts each open folder's entries after it, indented and inside their folders", () => {
    const flat = flattenTree(shape(listing, ["a", "a/b", "c"]), "")
    expect(flat.rows.map((row) => [row.path, row.level, row.ancestors.join(",")])).toEqual([
      ["a", 0, ""],
      ["a/b", 1, "a"],
      ["a/b/deep.ts", 2, "a,a/b"],
      ["a/x.ts", 1, "a"],
      ["c", 0, ""],
      ["d", 0, ""],
      ["top.ts", 0, ""],
    ])
    expect(flat.index.get("a/x.ts")).toBe(3)
    expect(flat.open).toEqual(["", "a", "a/b", "c"])
  })

  it("leaves out an open folder inside a closed one", () => {
    const flat = flattenTree(shape(listing, ["a/b"]), "")
    expect(flat.rows.map((row) => row.path)).toEqual(["a", "c", "d", "top.ts"])
    expect(flat.open).toEqual([""])
  })

  it("finds the deepest open folder below each open folder", () => {
    const flat = flattenTree(shape(listing, ["a", "a/b", "c"]), "")
    expect(Object.fromEntries(flat.depths)).toEqual({ "": 2, a: 2, "a/b": 2, c: 1 })
  })

  it("starts a tree below the top at its own level", () => {
    const flat = flattenTree(shape(listing, ["a/b"]), "a", 1)
    expect(flat.rows.map((row) => [row.path, row.level, row.ancestors.join(",")])).toEqual([
      ["a/b", 1, ""],
      ["a/b/deep.ts", 2, "a/b"],
      ["a/x.ts", 1, ""],
    ])
    expect(Object.fromEntries(flat.depths)).toEqual({ a: 2, "a/b": 2 })
  })

  it("flattens a folder of 5,000 entries into plain rows", () => {
    const many = Array.from({ length: 5_000 }, (_, i) => `many/${i}.ts`)
    const flat = flattenTree(shape({ "": ["many", "z.ts"], many }, ["many"]), "")
    expect(flat.rows).toHaveLength(5_002)
    expect(flat.rows.at(-1)).toEqual({ path: "z.ts", level: 0, ancestors: [] })
  })
})

describe("visibleRows", () => {
  // Rows of 26 px, 4 drawn beyond each edge.
  const rows = (count: number, scrollTop: number, viewportHeight: number, offset = 0) =>
    visibleRows(count, { scrollTop, viewportHeight, offset }, 26, 4)

  it.each([
    ["the top of a long list", 5_000, 0, 260, 0, { start: 0, end: 14 }],
    ["the middle", 5_000, 2_600, 260, 0, { start: 96, end: 114 }],
    ["the end", 5_000, 5_000 * 26 - 260, 260, 0, { start: 4_986, end: 5_000 }],
    ["a list shorter than the view", 3, 0, 260, 0, { start: 0, end: 3 }],
    ["no rows", 0, 0, 260, 0, { start: 0, end: 0 }],
    ["a tree 130 px down the scroll area", 5_000, 0, 260, 130, { start: 0, end: 9 }],
    ["only the margin of a tree below the view", 5_000, 0, 260, 1_000, { start: 0, end: 4 }],
    ["a scroll position beyond the end", 10, 5_000, 260, 0, { start: 10, end: 10 }],
  ])("draws %s", (_name, count, scrollTop, viewportHeight, offset, expected) => {
    expect(rows(count, scrollTop, viewportHeight, offset)).toEqual(expected)
  })
})
