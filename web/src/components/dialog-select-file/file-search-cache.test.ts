import { describe, expect, it } from "vitest"
import { createFileSearchCache } from "./file-search-cache"

const PATHS = ["src/app.ts", "src/apple/pie.ts", "docs/API.md", "test/a.ts"]

describe("file answers known without asking", () => {
  const cache = createFileSearchCache(5)
  cache.record("ap", PATHS.slice(0, 3))
  cache.record("s", ["s1", "s2", "s3", "s4", "s5"])
  cache.record("Ap", ["src/apple/pie.ts"])
  cache.record("pp", ["src/apple/pie.ts"])

  it.each([
    ["its own answer", "ap", ["src/app.ts", "src/apple/pie.ts", "docs/API.md"]],
    ["narrowed from a whole answer, case aside", "api", ["src/apple/pie.ts", "docs/API.md"]],
    ["narrowed from a query held in order, not only a prefix", "xapie", []],
    ["narrowed to nothing", "apq", []],
    ["not from an answer cut at the limit", "s1", undefined],
    ["not when the earlier query is not held in order", "pa", undefined],
    ["not when capitals differ from the earlier query", "AP", undefined],
    ["from a query with capitals held as they are", "Api", ["src/apple/pie.ts"]],
    ["the smaller whole answer of two", "app", ["src/apple/pie.ts"]],
    ["not for words the search may take apart", "ap p", undefined],
  ])("%s", (_, query, expected) => {
    expect(cache.lookup(query)).toEqual(expected)
  })
})
