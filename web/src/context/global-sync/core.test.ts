import { createRoot, createSignal } from "solid-js"
import { unwrap } from "solid-js/store"
import { afterEach, describe, expect, it, vi } from "vitest"
import type { ServerEvent, Session } from "../../sdk"
import { createEventHub } from "../event-hub"
import { fakePlatform } from "../platform.fake"
import { createGlobalSyncState } from "./core"
import { BASE_URL, fakeServer, type FakeServer, healthyServer, json } from "./server.fake"

const DIR = "/work/app"
const NOW = 1_800_000_000_000

interface Harness {
  sync: ReturnType<typeof createGlobalSyncState>
  server: FakeServer
  toast: ReturnType<typeof vi.fn>
  log: ReturnType<typeof vi.fn>
  emit(name: string, type: string, properties?: Record<string, unknown>): void
  reconnect(): void
  platform: ReturnType<typeof fakePlatform>
}

let disposers: Array<() => void> = []
afterEach(() => {
  disposers.forEach((dispose) => dispose())
  disposers = []
})

function start(server = fakeServer(healthyServer(DIR)), platform = fakePlatform()): Harness {
  const events = createEventHub<ServerEvent>()
  const [reconnected, setReconnected] = createSignal(0)
  const toast = vi.fn()
  const log = vi.fn()
  const sync = createRoot((dispose) => {
    disposers.push(dispose)
    return createGlobalSyncState({
      client: server.client(),
      makeClient: (directory) => server.client(directory),
      url: BASE_URL,
      t: (key, params) => (params ? `${key} ${JSON.stringify(params)}` : key),
      toast,
      log,
      now: () => NOW,
      retry: { sleep: async () => {} },
      events,
      reconnected,
      storage: (name) => platform.storage(name),
    })
  })
  return {
    sync,
    server,
    toast,
    log,
    platform,
    emit: (name, type, properties = {}) => events.emit(name, { type, properties }),
    reconnect: () => setReconnected((count) => count + 1),
  }
}

const session = (id: string, extra: Partial<Session> = {}): Session => ({
  id,
  title: id,
  time: { created: NOW, updated: NOW },
  ...extra,
})

describe("the global bootstrap", () => {
  it("fills the global store, hiding test projects and sorting by id", async () => {
    const server = fakeServer({
      ...healthyServer(DIR),
      "GET /project": [
        { id: "p2", worktree: "/b" },
        { id: "p1", worktree: "/a" },
        { id: "t1", worktree: "/tmp/ferncast-test-xyz" },
        { id: "p3", worktree: "" },
      ],
    })
    const { sync, toast } = start(server)
    await vi.waitFor(() => expect(sync.ready).toBe(true))
    expect(sync.data.project.map((project) => project.id)).toEqual(["p1", "p2"])
    expect(sync.data.provider.all.map((provider) => provider.id)).toEqual(["openrouter"])
    expect(sync.data.path.home).toBe("/home/u")
    expect(toast).not.toHaveBeenCalled()
  })

  it("summarises failed requests in one toast and still opens", async () => {
    const server = fakeServer({
      ...healthyServer(DIR),
      "GET /provider": json({ data: { message: "providers broke" } }, 500),
      "GET /global/config": json({ data: { message: "config broke" } }, 500),
    })
    const { sync, toast } = start(server)
    await vi.waitFor(() => expect(sync.ready).toBe(true))
    expect(toast).toHaveBeenCalledOnce()
    expect(toast.mock.calls[0]![0]).toMatchObject({ title: "common.requestFailed", description: "config broke (+1 more)" })
    expect(sync.data.provider.connected).toEqual(["openrouter"])
  })

  it("tells when the server is not there, and opens with empty data", async () => {
    const server = fakeServer({ "GET /global/health": new TypeError("Failed to fetch") })
    const { sync, toast } = start(server)
    await vi.waitFor(() => expect(sync.ready).toBe(true))
    expect(toast).toHaveBeenCalledWith({
      variant: "error",
      title: "dialog.server.add.error",
      description: `error.globalSync.connectFailed {"url":"${BASE_URL}"}`,
    })
    expect(server.calls("GET /project")).toHaveLength(0)
  })

  it("shows the persisted project list until the server answers, and stores it without icon addresses", async () => {
    const platform = fakePlatform()
    platform.storage("larkspan.global.dat").data.set("globalSync.project", JSON.stringify({ value: [{ id: "old", worktree: "/old" }] }))
    const server = fakeServer({ ...healthyServer(DIR), "GET /project": [{ id: "p1", worktree: DIR, icon: { color: "red", url: "data:x", override: "y" } }] })
    const gate = server.hold("GET /project")
    const { sync } = start(server, platform)
    await vi.waitFor(() => expect(sync.data.project.map((project) => project.id)).toEqual(["old"]))
    gate.release()
    await vi.waitFor(() => expect(sync.data.project.map((project) => project.id)).toEqual(["p1"]))
    await vi.waitFor(() =>
      expect(JSON.parse(platform.storage("larkspan.global.dat").data.get("globalSync.project")!)).toEqual({
        value: [{ id: "p1", worktree: DIR, icon: { color: "red" } }],
      }),
    )
  })
})

describe("directory stores", () => {
  it("bootstraps on first use to complete, with permissions grouped by session", async () => {
    const server = fakeServer({
      ...healthyServer(DIR),
      "GET /session": [session("s2"), session("s1"), session("gone", { time: { created: 0, updated: 0, archived: 1 } })],
      "GET /session/status": { s1: { type: "busy" } },
      "GET /permission": [
        { id: "r2", sessionID: "s1", permission: "edit", patterns: [], metadata: {} },
        { id: "r1", sessionID: "s1", permission: "bash", patterns: [], metadata: {} },
        { id: "bad", permission: "bash", patterns: [], metadata: {} },
      ],
    })
    const { sync } = start(server)
    await vi.waitFor(() => expect(sync.ready).toBe(true))
    const [store] = sync.child(DIR)
    await vi.waitFor(() => expect(store.status).toBe("complete"))
    expect(store.project).toBe("p1")
    expect(store.session.map((item) => item.id)).toEqual(["s1", "s2"])
    expect(store.sessionTotal).toBe(2)
    expect(store.session_status).toEqual({ s1: { type: "busy" } })
    expect(store.permission.s1!.map((item) => item.id)).toEqual(["r1", "r2"])
    expect(store.vcs).toEqual({ branch: "main" })
    expect(server.calls("GET /session")[0]!.get("limit")).toBe("55")
  })

  it("a failed first stage leaves the store partial with one toast", async () => {
    const server = fakeServer({ ...healthyServer(DIR), "GET /agent": json({ data: { message: "agents broke" } }, 500) })
    const { sync, toast, log } = start(server)
    await vi.waitFor(() => expect(sync.ready).toBe(true))
    const [store] = sync.child(DIR)
    await vi.waitFor(() => expect(store.status).toBe("partial"))
    await new Promise((resolve) => setTimeout(resolve, 20))
    expect(toast).toHaveBeenCalledOnce()
    expect(toast.mock.calls[0]![0]).toMatchObject({ title: "Failed to reload app", description: "agents broke" })
    expect(log).toHaveBeenCalledWith("Failed to bootstrap instance", expect.anything())
    expect(server.calls("GET /session")).toHaveLength(0)
  })

  it("drops events for a directory without a store", async () => {
    const { sync, emit } = start()
    await vi.waitFor(() => expect(sync.ready).toBe(true))
    emit("/elsewhere", "session.created", { info: session("s1") })
    expect(sync.children.directories()).toEqual([])
  })

  it("keeps a session status that an event set while the bootstrap was in flight", async () => {
    const server = fakeServer({ ...healthyServer(DIR), "GET /session/status": { s1: { type: "busy" }, s2: { type: "busy" } } })
    const { sync, emit } = start(server)
    await vi.waitFor(() => expect(sync.ready).toBe(true))
    const gate = server.hold("GET /session/status")
    const [store] = sync.child(DIR)
    await vi.waitFor(() => expect(server.calls("GET /session/status")).toHaveLength(1))
    emit(DIR, "session.status", { sessionID: "s1", status: { type: "idle" } })
    gate.release()
    await vi.waitFor(() => expect(store.status).toBe("complete"))
    expect(unwrap(store.session_status)).toEqual({ s1: { type: "idle" }, s2: { type: "busy" } })
  })

  it("keeps a session that an event changed while the session list was in flight", async () => {
    const server = fakeServer({ ...healthyServer(DIR), "GET /session": [session("s1", { title: "old title" }), session("s2")] })
    const { sync, emit } = start(server)
    await vi.waitFor(() => expect(sync.ready).toBe(true))
    const gate = server.hold("GET /session")
    const [store] = sync.child(DIR)
    await vi.waitFor(() => expect(server.calls("GET /session")).toHaveLength(1))
    emit(DIR, "session.updated", { info: session("s1", { title: "new title" }) })
    emit(DIR, "session.deleted", { info: session("s2") })
    gate.release()
    await vi.waitFor(() => expect(store.status).toBe("complete"))
    expect(unwrap(store.session)).toEqual([session("s1", { title: "new title" })])
  })

  it("bootstraps every live directory again after the stream reconnects or the server is disposed", async () => {
    const { sync, server, reconnect, emit } = start()
    await vi.waitFor(() => expect(sync.ready).toBe(true))
    const [store] = sync.child(DIR)
    await vi.waitFor(() => expect(store.status).toBe("complete"))
    server.on("GET /session/status", { s9: { type: "idle" } })
    reconnect()
    await vi.waitFor(() => expect(server.calls("GET /project/current")).toHaveLength(2))
    await vi.waitFor(() => expect(store.session_status).toEqual({ s9: { type: "idle" } }))
    expect(server.calls("GET /global/health")).toHaveLength(2)

    emit("global", "global.disposed")
    await vi.waitFor(() => expect(server.calls("GET /project/current")).toHaveLength(3))
    emit(DIR, "server.instance.disposed")
    await vi.waitFor(() => expect(server.calls("GET /project/current")).toHaveLength(4))
  })

  it("loads held messages again after missed events, keeping the parts that events changed meanwhile", async () => {
    const { sync, server, reconnect, emit } = start()
    await vi.waitFor(() => expect(sync.ready).toBe(true))
    const [store] = sync.child(DIR)
    await vi.waitFor(() => expect(store.status).toBe("complete"))
    const info = (id: string) => ({ id, sessionID: "s1", role: "assistant", time: { created: 1 }, parentID: "u" })
    const part = (id: string, messageID: string, text: string) => ({ id, messageID, sessionID: "s1", type: "text", text })
    emit(DIR, "message.updated", { info: info("m1") })
    emit(DIR, "message.part.updated", { part: part("p1", "m1", "seen") })

    server.on("GET /session/s1/message", [
      { info: info("m1"), parts: [part("p1", "m1", "answered")] },
      { info: info("m2"), parts: [part("p2", "m2", "missed while down")] },
    ])
    const gate = server.hold("GET /session/s1/message")
    reconnect()
    await vi.waitFor(() => expect(server.calls("GET /session/s1/message")).toHaveLength(1))
    expect(server.calls("GET /session/s1/message")[0]!.get("limit")).toBe("400")
    emit(DIR, "message.part.updated", { part: part("p1", "m1", "newer than the answer") })
    gate.release()
    await vi.waitFor(() => expect(store.message.s1?.map((message) => message.id)).toEqual(["m1", "m2"]))
    expect(unwrap(store.part.m1)).toEqual([part("p1", "m1", "newer than the answer")])
    expect(unwrap(store.part.m2)).toEqual([part("p2", "m2", "missed while down")])
  })

  it("retries a session list without limit when the limited one fails, counting only what came", async () => {
    const server = fakeServer({ ...healthyServer(DIR) })
    let calls = 0
    server.on("GET /session", () => (++calls === 1 ? json({ data: { message: "bad limit" } }, 400) : [session("a"), session("b")]))
    const { sync, toast } = start(server)
    await vi.waitFor(() => expect(sync.ready).toBe(true))
    const [store] = sync.child(DIR)
    await vi.waitFor(() => expect(store.status).toBe("complete"))
    expect(server.calls("GET /session")[1]!.has("limit")).toBe(false)
    expect(store.sessionTotal).toBe(2)
    expect(toast).not.toHaveBeenCalled()
  })

  it("pins a store for each owner that uses it, and disposes it when the owner goes and it is idle", async () => {
    const { sync } = start()
    await vi.waitFor(() => expect(sync.ready).toBe(true))
    const release = createRoot((dispose) => {
      sync.child(DIR)
      sync.child(DIR)
      return dispose
    })
    expect(sync.children.get(DIR)!.pins).toBeGreaterThanOrEqual(1)
    await vi.waitFor(() => expect(sync.children.get(DIR)!.store.status).toBe("complete"))
    release()
    expect(sync.children.get(DIR)!.pins).toBe(0)
    expect(sync.children.disposeDirectory(DIR)).toBe(true)
    expect(sync.children.get(DIR)).toBeUndefined()
  })

  it("keeps at most 30 stores that nothing holds, disposing the least recently used one; pinned ones stay besides", async () => {
    const { sync } = start()
    await vi.waitFor(() => expect(sync.ready).toBe(true))
    const pinned = "/d/pinned"
    sync.children.ensureChild(pinned)
    sync.children.pin(pinned)
    for (let index = 0; index < 31; index++) {
      sync.children.ensureChild(`/d/${index}`)
      sync.children.touch(`/d/${index}`)
    }
    const left = sync.children.directories()
    expect(left.filter((directory) => directory !== pinned)).toHaveLength(30)
    expect(left).toContain(pinned)
    expect(left).not.toContain("/d/0")
    expect(left).toContain("/d/1")
    expect(left).toContain("/d/30")
  })

  it("makes an evicted store again with the session limit that \"Load more\" had raised", async () => {
    const { sync, server } = start()
    await vi.waitFor(() => expect(sync.ready).toBe(true))
    sync.children.ensureChild(DIR).set("limit", 400)
    sync.children.ensureChild("/d/untouched")
    for (const directory of [DIR, "/d/untouched"]) expect(sync.children.disposeDirectory(directory)).toBe(true)

    expect(sync.children.ensureChild(DIR).store.limit).toBe(400)
    expect(sync.children.ensureChild("/d/untouched").store.limit).toBe(5)
    await sync.project.loadSessions(DIR)
    expect(server.calls("GET /session").at(-1)!.get("limit")).toBe("450")
  })

  it("merges local project metadata member by member and keeps it in the workspace file", async () => {
    const { sync, platform } = start()
    await vi.waitFor(() => expect(sync.ready).toBe(true))
    sync.project.meta(DIR, { name: "App", icon: { color: "red" } })
    sync.project.meta(DIR, { icon: { url: "data:x" }, commands: { start: "npm i" } })
    const [store] = sync.child(DIR, { bootstrap: false })
    expect(unwrap(store.projectMeta)).toEqual({ name: "App", icon: { color: "red", url: "data:x" }, commands: { start: "npm i" } })
    const file = [...platform.files.entries()].find(([name]) => name.startsWith("larkspan.workspace."))!
    await vi.waitFor(() => expect(JSON.parse(file[1].data.get("workspace:project")!).value.name).toBe("App"))
  })
})
