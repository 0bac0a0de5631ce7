import { createRoot, createSignal } from "solid-js"
import { unwrap } from "solid-js/store"
import { afterEach, describe, expect, it, vi } from "vitest"
import type { MessageWithParts, ServerEvent, Session } from "../../sdk"
import { createEventHub } from "../event-hub"
import { fakePlatform } from "../platform.fake"
import { createGlobalSyncState } from "./core"
import { createSyncState } from "./directory-sync"
import { BASE_URL, fakeServer, healthyServer } from "./server.fake"

const DIR = "/work/app"
const NOW = 1_800_000_000_000
const session = (id: string, extra: Partial<Session> = {}): Session => ({ id, title: id, time: { created: NOW, updated: NOW }, ...extra })

/** `count` messages with one text part each, ids m0000.. in order. */
function history(count: number): MessageWithParts[] {
  return Array.from({ length: count }, (_, index) => {
    const id = `m${String(index).padStart(4, "0")}`
    return {
      info: { id, sessionID: "s1", role: "user", time: { created: index } },
      parts: [{ id: `p${id}`, messageID: id, sessionID: "s1", type: "text", text: id }],
    }
  })
}

let disposers: Array<() => void> = []
afterEach(() => {
  disposers.forEach((dispose) => dispose())
  disposers = []
})

async function start(answers = {}) {
  const server = fakeServer({ ...healthyServer(DIR), ...answers })
  const events = createEventHub<ServerEvent>()
  const platform = fakePlatform()
  const [directory] = createSignal(DIR)
  const { global, sync } = createRoot((dispose) => {
    disposers.push(dispose)
    const global = createGlobalSyncState({
      client: server.client(),
      makeClient: (dir) => server.client(dir),
      url: BASE_URL,
      t: (key) => key,
      toast: vi.fn(),
      now: () => NOW,
      retry: { sleep: async () => {} },
      events,
      reconnected: () => 0,
      storage: (name) => platform.storage(name),
    })
    const sync = createSyncState({ directory, client: () => server.client(DIR), global, now: () => NOW, retry: { sleep: async () => {} } })
    return { global, sync }
  })
  await vi.waitFor(() => expect(sync.status).toBe("complete"))
  return { server, events, global, sync }
}

describe("the Sync context", () => {
  it("an optimistic user message is replaced by the server's, without a duplicate", async () => {
    const { sync, events } = await start()
    const part = { id: "p1", messageID: "m1", sessionID: "s1", type: "text" as const, text: "hi" }
    sync.session.addOptimisticMessage({ sessionID: "s1", messageID: "m1", agent: "build", parts: [part] })
    expect(unwrap(sync.data.message.s1)).toEqual([{ id: "m1", sessionID: "s1", role: "user", time: { created: NOW }, agent: "build", model: undefined }])
    events.emit(DIR, { type: "message.updated", properties: { info: { id: "m1", sessionID: "s1", role: "user", time: { created: NOW + 5 } } } })
    expect(sync.data.message.s1!.map((message) => message.time.created)).toEqual([NOW + 5])

    sync.session.optimistic.remove({ sessionID: "s1", messageID: "m1" })
    expect(sync.data.message.s1).toEqual([])
    expect(sync.data.part.m1).toBeUndefined()
  })

  it("syncs a session: fetches it when unknown and loads its latest page, then pages back", async () => {
    const all = history(900)
    const { sync, server } = await start({
      "GET /session/s1": session("s1"),
      "GET /session/s1/message": () => {
        const limit = Number(server.calls("GET /session/s1/message").at(-1)!.get("limit"))
        return all.slice(-limit)
      },
    })
    await Promise.all([sync.session.sync("s1"), sync.session.sync("s1")])
    expect(server.calls("GET /session/s1")).toHaveLength(1)
    expect(server.calls("GET /session/s1/message").map((query) => query.get("limit"))).toEqual(["400"])
    expect(sync.session.get("s1")?.id).toBe("s1")
    expect(sync.data.message.s1).toHaveLength(400)
    expect(sync.data.part.m0899!.map((part) => part.id)).toEqual(["pm0899"])
    expect(sync.session.history.more("s1")).toBe(true)

    await sync.session.history.loadMore("s1")
    await sync.session.history.loadMore("s1")
    expect(server.calls("GET /session/s1/message").map((query) => query.get("limit"))).toEqual(["400", "800", "1200"])
    expect(sync.data.message.s1).toHaveLength(900)
    expect(sync.session.history.more("s1")).toBe(false)
    await sync.session.history.loadMore("s1")
    await sync.session.sync("s1")
    expect(server.calls("GET /session/s1/message")).toHaveLength(3)
  })

  it("loads diffs and to-dos once per session", async () => {
    const { sync, server } = await start({
      "GET /session/s1/diff": [{ file: "b.ts", before: "", after: "", additions: 0, deletions: 0 }],
      "GET /session/s1/todo": [{ id: "t1", content: "x", status: "pending" }],
    })
    await Promise.all([sync.session.diff("s1"), sync.session.diff("s1"), sync.session.todo("s1")])
    await sync.session.diff("s1")
    expect(server.calls("GET /session/s1/diff")).toHaveLength(1)
    expect(sync.data.session_diff.s1!.map((diff) => diff.file)).toEqual(["b.ts"])
    expect(sync.data.todo.s1!.map((todo) => todo.id)).toEqual(["t1"])
  })

  it("fetching more sessions raises the limit and leaves archived sessions out", async () => {
    const { sync, server } = await start()
    server.on("GET /session", [session("a"), session("b", { time: { created: 0, updated: 0, archived: 5 } }), session("c")])
    await sync.session.fetch(1)
    expect(sync.data.limit).toBe(6)
    expect(sync.data.session.map((item) => item.id)).toEqual(["a", "c"])
    expect(sync.session.more).toBe(false)
  })

  it("archives a session on the server and takes it out of the list", async () => {
    const { sync, server } = await start({ "GET /session": [session("a"), session("b")], "PATCH /session/a": session("a") })
    expect(sync.data.session.map((item) => item.id)).toEqual(["a", "b"])
    await sync.session.archive("a")
    expect(server.calls("PATCH /session/a")).toHaveLength(1)
    expect(sync.data.session.map((item) => item.id)).toEqual(["b"])
    expect(sync.absolute("src/a.ts")).toBe(`${DIR}/src/a.ts`)
  })
})
