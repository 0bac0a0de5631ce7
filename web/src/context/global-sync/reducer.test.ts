import { createRoot } from "solid-js"
import { createStore, unwrap } from "solid-js/store"
import { describe, expect, it, vi } from "vitest"
import type { Message, Part, Project, ServerEvent, Session } from "../../sdk"
import { applyDirectoryEvent, applyGlobalEvent, type DirectoryEffects } from "./reducer"
import { type DirectoryStore, initialDirectoryStore, initialGlobalStore } from "./types"

const NOW = 1_700_000_000_000

const session = (id: string, extra: Partial<Session> = {}): Session => ({
  id,
  title: id,
  time: { created: NOW - 1000, updated: NOW - 1000 },
  ...extra,
})
const message = (id: string, sessionID = "s1", extra: Partial<Message> = {}): Message =>
  ({ id, sessionID, role: "assistant", time: { created: NOW }, parentID: "u", ...extra }) as Message
const part = (id: string, messageID = "m1", text = id): Part => ({ id, messageID, sessionID: "s1", type: "text", text })

interface Row {
  name: string
  given?: Partial<DirectoryStore>
  event: ServerEvent
  expect: (store: DirectoryStore, effects: Record<"refresh" | "saveVcs" | "reloadLsp" | "touch", ReturnType<typeof vi.fn>>) => void
}

const rows: Row[] = [
  {
    name: "server.instance.disposed queues a fresh bootstrap",
    event: { type: "server.instance.disposed", properties: {} },
    expect: (_store, effects) => expect(effects.refresh).toHaveBeenCalledOnce(),
  },
  {
    name: "session.created inserts at its place and counts a root",
    given: { session: [session("a"), session("c")], sessionTotal: 2 },
    event: { type: "session.created", properties: { info: session("b") } },
    expect: (store) => {
      expect(store.session.map((item) => item.id)).toEqual(["a", "b", "c"])
      expect(store.sessionTotal).toBe(3)
    },
  },
  {
    name: "session.created of a child does not count it",
    given: { session: [session("a")], sessionTotal: 1 },
    event: { type: "session.created", properties: { info: session("b", { parentID: "a" }) } },
    expect: (store) => {
      expect(store.session.map((item) => item.id)).toEqual(["a", "b"])
      expect(store.sessionTotal).toBe(1)
    },
  },
  {
    name: "session.created re-trims the list to the limit (old roots beyond it go)",
    given: {
      limit: 1,
      session: [session("b", { time: { created: 0, updated: 0 } })],
      sessionTotal: 1,
    },
    event: { type: "session.created", properties: { info: session("a", { time: { created: 0, updated: 0 } }) } },
    expect: (store) => {
      expect(store.session.map((item) => item.id)).toEqual(["a"])
      expect(store.sessionTotal).toBe(2)
    },
  },
  {
    name: "session.updated replaces the same id without counting",
    given: { session: [session("a")], sessionTotal: 1 },
    event: { type: "session.updated", properties: { info: session("a", { title: "renamed" }) } },
    expect: (store) => {
      expect(store.session).toHaveLength(1)
      expect(store.session[0]!.title).toBe("renamed")
      expect(store.sessionTotal).toBe(1)
    },
  },
  {
    name: "archiving a root removes it, clears its caches and lowers sessionTotal",
    given: {
      session: [session("s1")],
      sessionTotal: 1,
      message: { s1: [message("m1")] },
      part: { m1: [part("p1")] },
      session_status: { s1: { type: "busy" } },
      todo: { s1: [] },
    },
    event: { type: "session.updated", properties: { info: session("s1", { time: { created: 0, updated: 0, archived: NOW } }) } },
    expect: (store) => {
      expect(store.session).toEqual([])
      expect(store.sessionTotal).toBe(0)
      expect(store.message).toEqual({})
      expect(store.part).toEqual({})
      expect(store.session_status).toEqual({})
      expect(store.todo).toEqual({})
    },
  },
  {
    name: "archiving a root never takes sessionTotal below 0",
    given: { session: [session("a")], sessionTotal: 0 },
    event: { type: "session.updated", properties: { info: session("a", { time: { created: 0, updated: 0, archived: 1 } }) } },
    expect: (store) => expect(store.sessionTotal).toBe(0),
  },
  {
    name: "archiving a child leaves sessionTotal",
    given: { session: [session("a"), session("b", { parentID: "a" })], sessionTotal: 1 },
    event: {
      type: "session.updated",
      properties: { info: session("b", { parentID: "a", time: { created: 0, updated: 0, archived: 1 } }) },
    },
    expect: (store) => {
      expect(store.session.map((item) => item.id)).toEqual(["a"])
      expect(store.sessionTotal).toBe(1)
    },
  },
  {
    name: "session.deleted removes the session and counts one root fewer",
    given: { session: [session("a"), session("b")], sessionTotal: 5 },
    event: { type: "session.deleted", properties: { info: session("a") } },
    expect: (store) => {
      expect(store.session.map((item) => item.id)).toEqual(["b"])
      expect(store.sessionTotal).toBe(4)
    },
  },
  {
    name: "session.diff sets the session's diffs",
    event: {
      type: "session.diff",
      properties: { sessionID: "s1", diff: [{ file: "a.ts", before: "", after: "x", additions: 1, deletions: 0 }] },
    },
    expect: (store) => expect(store.session_diff.s1!.map((diff) => diff.file)).toEqual(["a.ts"]),
  },
  {
    name: "todo.updated sets the session's to-do list",
    event: { type: "todo.updated", properties: { sessionID: "s1", todos: [{ id: "t1", content: "do", status: "pending" }] } },
    expect: (store) => expect(store.todo.s1).toEqual([{ id: "t1", content: "do", status: "pending" }]),
  },
  {
    name: "session.status sets the status",
    given: { session_status: { s1: { type: "busy" } } },
    event: { type: "session.status", properties: { sessionID: "s1", status: { type: "idle" } } },
    expect: (store, effects) => {
      expect(store.session_status.s1).toEqual({ type: "idle" })
      expect(effects.touch).toHaveBeenCalledWith("session_status", "s1")
    },
  },
  {
    name: "message.updated creates the session's list",
    event: { type: "message.updated", properties: { info: message("m1") } },
    expect: (store) => expect(store.message.s1!.map((item) => item.id)).toEqual(["m1"]),
  },
  {
    name: "message.updated replaces an optimistic message of the same id, without a duplicate",
    given: { message: { s1: [message("m1", "s1", { role: "user" } as Partial<Message>), message("m3")] } },
    event: { type: "message.updated", properties: { info: message("m1", "s1", { role: "user", agent: "build" }) } },
    expect: (store) => {
      expect(store.message.s1!.map((item) => item.id)).toEqual(["m1", "m3"])
      expect(store.message.s1![0]!.agent).toBe("build")
    },
  },
  {
    name: "message.updated inserts at its place",
    given: { message: { s1: [message("m1"), message("m3")] } },
    event: { type: "message.updated", properties: { info: message("m2") } },
    expect: (store) => expect(store.message.s1!.map((item) => item.id)).toEqual(["m1", "m2", "m3"]),
  },
  {
    name: "message.removed removes the message and its parts",
    given: { message: { s1: [message("m1"), message("m2")] }, part: { m1: [part("p1")] } },
    event: { type: "message.removed", properties: { sessionID: "s1", messageID: "m1" } },
    expect: (store) => {
      expect(store.message.s1!.map((item) => item.id)).toEqual(["m2"])
      expect(store.part.m1).toBeUndefined()
    },
  },
  {
    name: "message.part.updated applies the whole part, not a delta",
    given: { part: { m1: [part("p1", "m1", "Hel"), part("p3")] } },
    event: { type: "message.part.updated", properties: { part: part("p1", "m1", "Hello"), delta: "lo!!" } },
    expect: (store) => expect(store.part.m1!.map((item) => (item as { text: string }).text)).toEqual(["Hello", "p3"]),
  },
  {
    name: "message.part.updated inserts at its place",
    given: { part: { m1: [part("p1"), part("p3")] } },
    event: { type: "message.part.updated", properties: { part: part("p2") } },
    expect: (store) => expect(store.part.m1!.map((item) => item.id)).toEqual(["p1", "p2", "p3"]),
  },
  {
    name: "message.part.removed of one part of several keeps the list",
    given: { part: { m1: [part("p1"), part("p2")] } },
    event: { type: "message.part.removed", properties: { messageID: "m1", partID: "p1" } },
    expect: (store) => expect(store.part.m1!.map((item) => item.id)).toEqual(["p2"]),
  },
  {
    name: "message.part.removed of the last part drops the list",
    given: { part: { m1: [part("p1")] } },
    event: { type: "message.part.removed", properties: { messageID: "m1", partID: "p1" } },
    expect: (store) => expect("m1" in store.part).toBe(false),
  },
  {
    name: "vcs.branch.updated sets and saves the branch",
    event: { type: "vcs.branch.updated", properties: { branch: "feature" } },
    expect: (store, effects) => {
      expect(store.vcs).toEqual({ branch: "feature" })
      expect(effects.saveVcs).toHaveBeenCalledWith({ branch: "feature" })
    },
  },
  {
    name: "permission.asked groups by session and sorts by id",
    given: { permission: { s1: [{ id: "r3", sessionID: "s1", permission: "edit", patterns: [], metadata: {} }] } },
    event: { type: "permission.asked", properties: { id: "r1", sessionID: "s1", permission: "bash", patterns: [], metadata: {} } },
    expect: (store) => expect(store.permission.s1!.map((item) => item.id)).toEqual(["r1", "r3"]),
  },
  {
    name: "permission.replied removes the request",
    given: { permission: { s1: [{ id: "r1", sessionID: "s1", permission: "edit", patterns: [], metadata: {} }] } },
    event: { type: "permission.replied", properties: { sessionID: "s1", requestID: "r1" } },
    expect: (store) => expect(store.permission.s1).toEqual([]),
  },
  {
    name: "question.asked inserts the question",
    event: { type: "question.asked", properties: { id: "q1", sessionID: "s1", questions: [] } },
    expect: (store) => expect(store.question.s1!.map((item) => item.id)).toEqual(["q1"]),
  },
  ...(["question.replied", "question.rejected"] as const).map(
    (type): Row => ({
      name: `${type} removes the question`,
      given: { question: { s1: [{ id: "q1", sessionID: "s1", questions: [] }, { id: "q2", sessionID: "s1", questions: [] }] } },
      event: { type, properties: { sessionID: "s1", requestID: "q1" } },
      expect: (store) => expect(store.question.s1!.map((item) => item.id)).toEqual(["q2"]),
    }),
  ),
  {
    name: "lsp.updated reloads the language servers",
    event: { type: "lsp.updated", properties: {} },
    expect: (_store, effects) => expect(effects.reloadLsp).toHaveBeenCalledOnce(),
  },
  {
    name: "malformed properties change nothing",
    given: { session: [session("a")] },
    event: { type: "message.part.updated", properties: { part: { text: "no id" } } },
    expect: (store) => {
      expect(store.part).toEqual({})
      expect(store.session.map((item) => item.id)).toEqual(["a"])
    },
  },
]

describe("applyDirectoryEvent", () => {
  it.each(rows)("$name", (row) => {
    createRoot((dispose) => {
      const [store, set] = createStore<DirectoryStore>({ ...initialDirectoryStore(), ...structuredClone(row.given ?? {}) })
      const effects = {
        refresh: vi.fn(),
        saveVcs: vi.fn(),
        reloadLsp: vi.fn(),
        touch: vi.fn(),
        now: () => NOW,
      }
      applyDirectoryEvent(store, set, row.event, effects as DirectoryEffects)
      row.expect(structuredClone(unwrap(store)), effects)
      dispose()
    })
  })

  it("keeps the identity of untouched items while a part streams", () => {
    createRoot((dispose) => {
      const [store, set] = createStore<DirectoryStore>({ ...initialDirectoryStore(), part: { m1: [part("p1"), part("p2")] } })
      const before = store.part.m1![1]
      const effects = { refresh() {}, saveVcs() {}, reloadLsp() {}, touch() {}, now: () => NOW }
      applyDirectoryEvent(store, set, { type: "message.part.updated", properties: { part: part("p1", "m1", "more") } }, effects)
      expect(store.part.m1![1]).toBe(before)
      dispose()
    })
  })
})

describe("applyGlobalEvent", () => {
  const project = (id: string, worktree: string, extra: Partial<Project> = {}): Project => ({ id, worktree, ...extra })

  it("merges a project update into the same id, inserts new ones at their place, and never shows test projects", () => {
    createRoot((dispose) => {
      const [store, set] = createStore({ ...initialGlobalStore(), project: [project("a", "/a", { name: "A" }), project("c", "/c")] })
      const effects = { refreshAll: vi.fn() }
      applyGlobalEvent(set, store, { type: "project.updated", properties: { id: "a", worktree: "/a", vcs: "git" } }, effects)
      applyGlobalEvent(set, store, { type: "project.updated", properties: { id: "b", worktree: "/b" } }, effects)
      applyGlobalEvent(set, store, { type: "project.updated", properties: { id: "t", worktree: "/tmp/ferncast-test-1" } }, effects)
      expect(unwrap(store).project).toEqual([project("a", "/a", { name: "A", vcs: "git" }), project("b", "/b"), project("c", "/c")])
      applyGlobalEvent(set, store, { type: "global.disposed", properties: {} }, effects)
      expect(effects.refreshAll).toHaveBeenCalledOnce()
      dispose()
    })
  })
})
