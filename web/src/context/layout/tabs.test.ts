import { describe, expect, it } from "vitest"
import type { SessionTabs } from "./record"
import { closeTab, moveTab, openTab } from "./tabs"

const tabs = (all: string[], active?: string): SessionTabs => (active === undefined ? { all } : { all, active })

describe("openTab", () => {
  it.each([
    ["appends a new tab and activates it", tabs(["a"], "a"), "b", tabs(["a", "b"], "b")],
    ["only activates a listed tab", tabs(["a", "b"], "b"), "a", tabs(["a", "b"], "a")],
    ["puts context first", tabs(["a", "context", "b"], "b"), "context", tabs(["context", "a", "b"], "context")],
    ["adds context first", tabs(["a"], "a"), "context", tabs(["context", "a"], "context")],
    ["review only becomes active", tabs(["a", "b"], "a"), "review", tabs(["a", "b"], "review")],
  ])("%s", (_name, current, tab, expected) => {
    expect(openTab(current, tab)).toEqual(expected)
  })
})

describe("closeTab", () => {
  it.each([
    ["the active middle tab gives way to the one before", tabs(["a", "b", "c"], "b"), "b", tabs(["a", "c"], "a")],
    ["the active first tab gives way to the one after", tabs(["a", "b"], "a"), "a", tabs(["b"], "b")],
    ["the only tab leaves none active", tabs(["a"], "a"), "a", { all: [], active: undefined }],
    ["an inactive tab keeps the active one", tabs(["a", "b", "c"], "c"), "a", tabs(["b", "c"], "c")],
    ["an active review activates the first tab", tabs(["a", "b"], "review"), "review", tabs(["a", "b"], "a")],
    ["an inactive review changes nothing", tabs(["a", "b"], "b"), "review", undefined],
    ["an unlisted tab changes nothing", tabs(["a"], "a"), "z", undefined],
  ])("%s", (_name, current, tab, expected) => {
    expect(closeTab(current, tab)).toEqual(expected)
  })
})

describe("moveTab", () => {
  it.each([
    ["to the front", tabs(["a", "b", "c"], "a"), "c", 0, tabs(["c", "a", "b"], "a")],
    ["to the end", tabs(["a", "b", "c"]), "a", 2, tabs(["b", "c", "a"])],
    ["an unlisted tab changes nothing", tabs(["a"]), "review", 0, undefined],
  ])("%s", (_name, current, tab, index, expected) => {
    expect(moveTab(current, tab, index)).toEqual(expected)
  })
})
