import { describe, expect, it } from "vitest"
import { matchItems } from "./filter"

describe("matchItems", () => {
  // Sixty names of one length and one shape: every query below scores them all alike.
  const names = Array.from({ length: 60 }, (_, index) => `Command number ${10 + index}`)
  const records = names.map((title) => ({ title }))

  it.each(["c", "co", "com", "comma", "number"])("keeps equal matches in the given order for %j", (query) => {
    expect(matchItems(names, query, { key: (x) => x })).toEqual(names)
    expect(matchItems(records, query, { key: (x) => x.title, filterKeys: ["title"] })).toEqual(records)
  })

  it("still puts the better match first", () => {
    expect(matchItems(["src/main.ts", "Command main", "main.ts"], "main", { key: (x) => x })).toEqual([
      "main.ts",
      "src/main.ts",
      "Command main",
    ])
  })
})
