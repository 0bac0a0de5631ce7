import { createRoot } from "solid-js"
import { describe, expect, it } from "vitest"
import { persistedIn, workspaceStorage } from "../persist"
import { fakeStorage, type FakeStorage } from "../platform.fake"
import { createFileViewCache, createViewSession, normalizeSelectedLines, type Persist } from "./view"

function storages() {
  const files = new Map<string, FakeStorage>()
  const storageOf = (name: string) => {
    let file = files.get(name)
    if (!file) files.set(name, (file = fakeStorage()))
    return file
  }
  const persist: Persist = (target, record) => persistedIn(storageOf, target, record)
  return { storageOf, persist }
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0))

describe("normalizeSelectedLines", () => {
  it.each([
    ["an upward range with two sides", { start: 9, end: 3, side: "additions", endSide: "deletions" }, { start: 3, end: 9, side: "deletions", endSide: "additions" }],
    ["an upward range with one side", { start: 9, end: 3, side: "additions" }, { start: 3, end: 9, side: "additions" }],
    ["an upward range with equal sides", { start: 9, end: 3, side: "deletions", endSide: "deletions" }, { start: 3, end: 9, side: "deletions" }],
    ["a downward range", { start: 3, end: 9, side: "additions", endSide: "deletions" }, { start: 3, end: 9, side: "additions", endSide: "deletions" }],
  ] as const)("%s", (_name, input, expected) => {
    expect(normalizeSelectedLines(input)).toEqual(expected)
  })
})

describe("file view sessions", () => {
  it("persists selections per session and reads the legacy key", async () => {
    const { storageOf, persist } = storages()
    storageOf("default.dat").data.set("ZGly/file/s1.v1", JSON.stringify({ file: { "a.ts": { selectedLines: { start: 2, end: 4 } } } }))
    const session = createRoot(() => createViewSession("ZGly", "s1", persist))
    await settle()
    expect(session.ready()).toBe(true)
    expect(session.selectedLines("a.ts")).toEqual({ start: 2, end: 4 })

    session.setSelectedLines("b.ts", { start: 9, end: 3 })
    expect(session.selectedLines("b.ts")).toEqual({ start: 3, end: 9 })
    const file = storageOf(workspaceStorage("ZGly"))
    const stored = JSON.parse(file.data.get("session:s1:file-view")!)
    expect(stored.file["b.ts"]).toEqual({ selectedLines: { start: 3, end: 9 } })

    file.data.delete("session:s1:file-view")
    session.setSelectedLines("b.ts", { start: 3, end: 9 })
    expect(file.data.has("session:s1:file-view")).toBe(false)
    session.setSelectedLines("b.ts", null)
    expect(session.selectedLines("b.ts")).toBeUndefined()
  })

  it("keeps the newest 500 files and never drops the one just written", async () => {
    const { storageOf, persist } = storages()
    const file = Object.fromEntries(Array.from({ length: 501 }, (_, i) => [`f${i}.ts`, { selectedLines: { start: 1, end: 1 } }]))
    storageOf(workspaceStorage("ZGly")).data.set("workspace:file-view", JSON.stringify({ file }))
    const session = createRoot(() => createViewSession("ZGly", undefined, persist))
    await settle()
    expect(session.selectedLines("f0.ts")).toBeUndefined()
    expect(session.selectedLines("f1.ts")).toBeDefined()

    session.setSelectedLines("f1.ts", { start: 5, end: 6 })
    session.setSelectedLines("new.ts", { start: 1, end: 2 })
    expect(session.selectedLines("new.ts")).toEqual({ start: 1, end: 2 })
    expect(session.selectedLines("f1.ts")).toBeUndefined()
    expect(session.selectedLines("f2.ts")).toBeDefined()
  })

  it("holds at most 20 sessions and disposes the least recently used", async () => {
    const { persist } = storages()
    const cache = createFileViewCache(persist)
    const first = cache.load("ZGly", "s0")
    for (let i = 1; i <= 20; i++) cache.load("ZGly", `s${i}`)
    expect(cache.load("ZGly", "s20")).toBe(cache.load("ZGly", "s20"))
    expect(cache.load("ZGly", "s0")).not.toBe(first)
    cache.dispose()
  })
})
