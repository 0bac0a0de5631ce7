import { describe, expect, it } from "vitest"
import type { SessionTabs } from "../../context/layout"
import { getTabReorderIndex, planTabHandoff, type TabHandoffInput } from "./tab-handoff"

const NOW = 1_000_000
const canonical = (tab: string) => tab.replace("file://./", "file://")
const base = (change: Partial<TabHandoffInput> = {}): TabHandoffInput => ({
  record: { dir: "ZGly", id: "ses_b", at: NOW - 1_000 },
  now: NOW,
  dir: "ZGly",
  id: "ses_b",
  from: { all: ["file://src/a.ts", "file://./src/a.ts", "file://src/b.ts"], active: "file://./src/b.ts" },
  to: { all: [] },
  normalizeTab: canonical,
  ...change,
})

describe("moving the new-session view's tabs", () => {
  const cases: Array<[string, Partial<TabHandoffInput>, { clear: boolean; move?: SessionTabs }]> = [
    ["no record", { record: undefined }, { clear: false }],
    ["a record 60,001 ms old is discarded", { record: { dir: "ZGly", id: "ses_b", at: NOW - 60_001 } }, { clear: true }],
    ["a record naming another session is left for it", { id: "ses_c" }, { clear: false }],
    ["another directory", { dir: "b3RoZXI" }, { clear: true }],
    ["the new-session view has no tabs", { from: { all: [] } }, { clear: true }],
    ["the session already has tabs", { to: { all: ["file://x.ts"] } }, { clear: true }],
    ["the session already has an active tab", { to: { all: [], active: "review" } }, { clear: true }],
    [
      "canonical tabs, duplicates dropped, the active one kept",
      {},
      { clear: true, move: { all: ["file://src/a.ts", "file://src/b.ts"], active: "file://src/b.ts" } },
    ],
    [
      "a former active tab that is not listed gives way to the first",
      { from: { all: ["file://src/a.ts"], active: "review" } },
      { clear: true, move: { all: ["file://src/a.ts"], active: "file://src/a.ts" } },
    ],
    ["exactly 60,000 ms is still in time", { record: { dir: "ZGly", id: "ses_b", at: NOW - 60_000 }, from: { all: ["t"] } }, { clear: true, move: { all: ["t"], active: "t" } }],
  ]
  it.each(cases)("%s", (_name, change, expected) => {
    expect(planTabHandoff(base(change))).toEqual(expected)
  })
})

describe("getTabReorderIndex", () => {
  it.each([
    ["a", "c", 2],
    ["c", "a", 0],
    ["a", "a", undefined],
    ["a", "missing", undefined],
    ["missing", "a", undefined],
  ])("%s over %s", (dragged, over, index) => {
    expect(getTabReorderIndex(["a", "b", "c"], dragged, over)).toBe(index)
  })
})
