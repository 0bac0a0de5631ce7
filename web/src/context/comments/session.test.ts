import { createRoot } from "solid-js"
import { describe, expect, it } from "vitest"
import type { Persist } from "../file/view"
import { persistedIn, workspaceStorage } from "../persist"
import { fakeStorage, type FakeStorage } from "../platform.fake"
import { createCommentSession, insertionIndex, type LineComment } from "./session"

function setup(stored?: unknown, clock: number[] = []) {
  const files = new Map<string, FakeStorage>()
  const storageOf = (name: string) => {
    let file = files.get(name)
    if (!file) files.set(name, (file = fakeStorage()))
    return file
  }
  if (stored !== undefined) storageOf(workspaceStorage("ZGly")).data.set("session:s1:comments", JSON.stringify(stored))
  const persist: Persist = (target, record) => persistedIn(storageOf, target, record)
  let id = 0
  const session = createRoot(() =>
    createCommentSession("ZGly", "s1", persist, { now: () => clock.shift() ?? 0, uuid: () => `c${++id}` }),
  )
  const saved = () => JSON.parse(storageOf(workspaceStorage("ZGly")).data.get("session:s1:comments") ?? "null")
  return { session, saved }
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0))
const comment = (id: string, time: number, file = "a.ts"): LineComment => ({
  id,
  time,
  file,
  selection: { start: 1, end: 1 },
  comment: id,
})

describe("comments", () => {
  it("inserts after every comment of the same or an earlier time", () => {
    const all = [comment("a", 1), comment("b", 2), comment("c", 2), comment("d", 3)]
    expect(insertionIndex(all, 2)).toBe(3)
    expect(insertionIndex(all, 0)).toBe(0)
    expect(insertionIndex(all, 9)).toBe(4)
  })

  it("builds the time-ordered list from the record and keeps it in step", async () => {
    const { session, saved } = setup({ comments: { "b.ts": [comment("x", 20, "b.ts")], "a.ts": [comment("y", 10), comment("z", 30)] } }, [20])
    await settle()
    expect(session.all().map((c) => c.id)).toEqual(["y", "x", "z"])

    const added = session.add({ file: "a.ts", selection: { start: 3, end: 5 }, comment: "why?" })
    expect(added).toMatchObject({ id: "c1", time: 20, file: "a.ts", comment: "why?" })
    expect(session.all().map((c) => c.id)).toEqual(["y", "x", "c1", "z"])
    expect(session.list("a.ts").map((c) => c.id)).toEqual(["y", "z", "c1"])
    expect(session.focus()).toEqual({ file: "a.ts", id: "c1" })
    expect(saved().comments["a.ts"]).toHaveLength(3)
  })

  it("clears the focus only when its comment is removed, and everything on clear", async () => {
    const { session, saved } = setup(undefined, [1, 2])
    await settle()
    const first = session.add({ file: "a.ts", selection: { start: 1, end: 2 }, comment: "one" })
    const second = session.add({ file: "b.ts", selection: { start: 1, end: 2 }, comment: "two" })
    session.remove("a.ts", first.id)
    expect(session.focus()).toEqual({ file: "b.ts", id: second.id })
    session.remove("b.ts", second.id)
    expect(session.focus()).toBeNull()
    expect(session.all()).toEqual([])

    session.add({ file: "a.ts", selection: { start: 1, end: 2 }, comment: "three" })
    session.setActive({ file: "a.ts", id: "c3" })
    session.clear()
    expect([session.all(), session.focus(), session.active()]).toEqual([[], null, null])
    expect(saved()).toEqual({ comments: { "a.ts": [], "b.ts": [] } })
  })
})
