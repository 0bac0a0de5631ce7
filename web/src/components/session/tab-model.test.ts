import { describe, expect, it } from "vitest"
import {
  computeKinds,
  nextTabListScrollLeft,
  normalizeTabs,
  resolveActiveTab,
  type UpkeepState,
  upkeep,
} from "./tab-model"

// The File context's canonical form: every segment percent-encoded once.
const normalizeTab = (tab: string) =>
  tab.startsWith("file://")
    ? `file://${decodeURIComponent(tab.slice(7)).split("/").map(encodeURIComponent).join("/")}`
    : tab

describe("normalizeTabs", () => {
  it("folds a path written with a blank and with %20 into one encoded tab, keeping the first place", () => {
    expect(normalizeTabs(["context", "file://a b.ts", "file://x.ts", "file://a%20b.ts"], normalizeTab)).toEqual([
      "context",
      "file://a%20b.ts",
      "file://x.ts",
    ])
  })
})

describe("resolveActiveTab", () => {
  const base = { active: undefined, reviewTab: false, openedTabs: [], contextOpen: false, hasReview: false }
  it.each([
    ["a stored context tab wins", { active: "context", openedTabs: ["file://a"] }, "context"],
    ["a stored review tab while the review is a tab", { active: "review", reviewTab: true, openedTabs: ["file://a"] }, "review"],
    ["a stored review tab without a review tab falls through", { active: "review", openedTabs: ["file://a"] }, "file://a"],
    ["a stored file tab, normalised", { active: "file://a b.ts", openedTabs: ["file://x"] }, "file://a%20b.ts"],
    ["the first file tab", { openedTabs: ["file://x", "file://y"] }, "file://x"],
    ["the context when open", { contextOpen: true }, "context"],
    ["the review with changes", { reviewTab: true, hasReview: true }, "review"],
    ["no review without changes", { reviewTab: true }, "empty"],
  ])("%s", (_name, input, expected) => {
    expect(resolveActiveTab({ ...base, ...input, normalizeTab })).toBe(expected)
  })
})

describe("computeKinds", () => {
  it("merges kinds into every folder and normalises separators", () => {
    const kinds = computeKinds([
      { file: "src\\mixed\\new.ts", status: "added" },
      { file: "src/mixed/old.ts", status: "deleted" },
      { file: "src/added/one.ts", status: "added" },
      { file: "src/added/deeper/", status: "added" },
      { file: "top.ts" },
    ])
    expect(Object.fromEntries(kinds)).toEqual({
      src: "mix",
      "src/mixed": "mix",
      "src/mixed/new.ts": "add",
      "src/mixed/old.ts": "del",
      "src/added": "add",
      "src/added/one.ts": "add",
      "src/added/deeper": "add",
      "top.ts": "mix",
    })
  })
})

describe("upkeep", () => {
  const state = (change: Partial<UpkeepState>): UpkeepState => ({
    ready: true,
    wide: true,
    treeOpen: false,
    mode: "changes",
    active: undefined,
    contextListed: false,
    openedTabs: [],
    hasReview: true,
    ...change,
  })

  /** Feeds states as the page's effect would, storing each answer, until nothing changes. */
  function settle(states: Partial<UpkeepState>[]) {
    let left: UpkeepState | undefined
    let result = { mode: "changes" as UpkeepState["mode"], active: undefined as string | undefined }
    for (const change of states) {
      let now = state({ ...left, ...change })
      for (let round = 0; round < 5; round++) {
        result = upkeep(left, now)
        const stored = { ...now, ...result }
        left = stored
        if (result.mode === now.mode && result.active === now.active) break
        if (round === 4) throw new Error("the upkeep does not settle")
        now = stored
      }
    }
    return result
  }

  it.each<[string, Partial<UpkeepState>[], { mode: string; active: string | undefined }]>([
    ["a session with changes and no tabs shows the review", [{}], { mode: "changes", active: "review" }],
    ["opening the tree over the review shows the review alone", [{}, { treeOpen: true }], { mode: "changes", active: "review" }],
    [
      "closing the tree in changes mode makes the review active",
      [{ treeOpen: true, active: "file://a", openedTabs: ["file://a"], mode: "changes" }, { treeOpen: false }],
      { mode: "changes", active: "review" },
    ],
    [
      "a file opened from the tree in changes mode switches to all",
      [{ treeOpen: true, active: "review", openedTabs: [] }, { active: "file://a", openedTabs: ["file://a"] }],
      { mode: "all", active: "file://a" },
    ],
    [
      "opening the tree on a file tab chooses all",
      [{ active: "file://a", openedTabs: ["file://a"] }, { treeOpen: true }],
      { mode: "all", active: "file://a" },
    ],
    [
      "the tree open in all mode replaces the review with the first file tab",
      [{ treeOpen: true, mode: "all", active: "review", openedTabs: ["file://a", "file://b"] }],
      { mode: "all", active: "file://a" },
    ],
    [
      "… else with the context tab",
      [{ treeOpen: true, mode: "all", active: "review", contextListed: true }],
      { mode: "all", active: "context" },
    ],
    ["nothing is chosen before the layout is read", [{ ready: false }], { mode: "changes", active: undefined }],
    ["a narrow window leaves the tree's mode alone", [{ wide: false }, { wide: false, treeOpen: true }], { mode: "changes", active: undefined }],
  ])("%s", (_name, states, expected) => {
    expect(settle(states)).toEqual(expected)
  })

  it("the first value never counts as a change of the tree or the active tab", () => {
    expect(upkeep(undefined, state({ treeOpen: true, mode: "changes", active: "file://a", openedTabs: ["file://a"] }))).toEqual({
      mode: "changes",
      active: "file://a",
    })
  })
})

describe("nextTabListScrollLeft", () => {
  it.each([
    ["a new tab that overflows scrolls to the end", { scrollWidth: 500, clientWidth: 300, contextOpen: false }, { scrollWidth: 700, clientWidth: 300, contextOpen: false }, 400],
    ["a context tab that appeared scrolls to the start", { scrollWidth: 500, clientWidth: 300, contextOpen: false }, { scrollWidth: 600, clientWidth: 300, contextOpen: true }, 0],
    ["a strip that fits stays", { scrollWidth: 100, clientWidth: 300, contextOpen: false }, { scrollWidth: 200, clientWidth: 300, contextOpen: false }, undefined],
    ["a strip that shrank stays", { scrollWidth: 700, clientWidth: 300, contextOpen: false }, { scrollWidth: 600, clientWidth: 300, contextOpen: false }, undefined],
  ])("%s", (_name, previous, now, expected) => {
    expect(nextTabListScrollLeft(previous, now)).toBe(expected)
  })
})
