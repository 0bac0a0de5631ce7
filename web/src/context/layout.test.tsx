import { render, waitFor } from "@solidjs/testing-library"
import { describe, expect, it } from "vitest"
import { GlobalSDKProvider } from "./global-sdk"
import { GlobalSyncProvider } from "./global-sync"
import { BASE_URL, fakeServer, type FakeServer, healthyServer, json } from "./global-sync/server.fake"
import { LanguageProvider, memoryRecord } from "./language"
import { LayoutProvider, type LayoutValue, PENDING_MESSAGE_TTL, useLayout } from "./layout"
import { GLOBAL_STORAGE, workspaceStorage } from "./persist"
import { PlatformProvider } from "./platform"
import { fakePlatform } from "./platform.fake"
import { ServerProvider, type ServerValue, useServer } from "./server"
import { ServerKey } from "./server-key"

interface MountOptions {
  layout?: unknown
  /** Stored under the legacy key in "default.dat" instead. */
  legacy?: unknown
  projects?: { worktree: string; expanded: boolean }[]
  server?: FakeServer
  now?: () => number
}

async function mount(options: MountOptions = {}) {
  const backend = options.server ?? fakeServer(healthyServer("/work/app"))
  const platform = fakePlatform({ fetch: (input, init) => backend.fetch(String(input), init) })
  const global = platform.storage(GLOBAL_STORAGE)
  if (options.layout !== undefined) global.data.set("layout", JSON.stringify(options.layout))
  if (options.legacy !== undefined) platform.storage().data.set("layout.v7", JSON.stringify(options.legacy))
  global.data.set("server", JSON.stringify({ list: [], currentSidecarUrl: "", projects: { local: options.projects ?? [] }, lastProject: {} }))

  let layout!: LayoutValue
  let server!: ServerValue
  const Probe = () => {
    layout = useLayout()
    server = useServer()
    return <span data-testid="ready" />
  }
  const view = render(() => (
    <PlatformProvider value={platform}>
      <LanguageProvider record={memoryRecord("en")}>
        <ServerProvider defaultUrl={BASE_URL}>
          <ServerKey>
            <GlobalSDKProvider>
              <GlobalSyncProvider>
                <LayoutProvider random={() => 0} now={options.now}>
                  <Probe />
                </LayoutProvider>
              </GlobalSyncProvider>
            </GlobalSDKProvider>
          </ServerKey>
        </ServerProvider>
      </LanguageProvider>
    </PlatformProvider>
  ))
  await waitFor(() => expect(view.getByTestId("ready")).toBeTruthy())
  const saved = () => JSON.parse(global.data.get("layout") ?? "null")
  return { layout, server, saved, view, platform, backend }
}

describe("Layout", () => {
  it("opens an old record's closed sidebar once, then keeps it closed", async () => {
    const first = await mount({ legacy: { sidebar: { opened: false, width: 300, workspaces: true } } })
    expect(first.layout.sidebar.opened()).toBe(true)
    expect(first.layout.sidebar.width()).toBe(300)
    expect(first.layout.sidebar.workspaces("/any")()).toBe(true)
    first.layout.sidebar.close()
    first.layout.sidebar.toggleWorkspaces("/any")
    const record = first.saved()
    first.view.unmount()

    const second = await mount({ layout: record })
    expect(second.layout.sidebar.opened()).toBe(false)
    expect(second.layout.sidebar.workspaces("/any")()).toBe(false)
    expect(second.layout.sidebar.workspaces("/other")()).toBe(true)
    second.view.unmount()
  })

  it("keeps a new user's closed sidebar closed across a restart", async () => {
    const first = await mount()
    first.layout.sidebar.close()
    const record = first.saved()
    first.view.unmount()
    const second = await mount({ layout: record })
    expect(second.layout.sidebar.opened()).toBe(false)
    second.view.unmount()
  })

  it("answers defaults for groups stored as null, and a setter creates its group whole", async () => {
    const groups = { fileTree: null, review: null, terminal: null, session: null }
    const { layout, saved, view } = await mount({ layout: groups })
    expect([layout.fileTree.opened(), layout.fileTree.width(), layout.fileTree.tab()]).toEqual([true, 344, "changes"])
    expect([layout.review.diffStyle(), layout.session.width(), layout.terminal.height()]).toEqual(["split", 600, 280])

    layout.fileTree.setTab("all")
    layout.review.setDiffStyle("unified")
    layout.session.resize(700)
    const session = layout.view("ZW5j/ses_1")
    session.terminal.close()
    expect(saved().terminal).toBeNull()
    session.terminal.open()
    expect(saved()).toMatchObject({
      fileTree: { opened: true, width: 344, tab: "all" },
      review: { diffStyle: "unified", panelOpened: true },
      session: { width: 700 },
      terminal: { height: 280, opened: true },
    })
    view.unmount()
  })

  it("keeps each session's tabs, moving the new-session view's tabs by hand-off", async () => {
    const { layout, saved, view } = await mount({ now: () => 5 })
    const tabs = layout.tabs(() => "ZW5j/ses_1")
    tabs.setAll(["a", "review", "b"])
    tabs.open("context")
    tabs.open("review")
    tabs.close("b")
    expect(saved().sessionTabs["ZW5j/ses_1"]).toEqual({ all: ["context", "a"], active: "review" })
    expect(tabs.all()).toEqual(["context", "a"])
    layout.tabs("ZW5j/ses_2").close("a")
    expect(saved().sessionTabs["ZW5j/ses_2"]).toBeUndefined()

    layout.handoff.setTabs("ZW5j", "ses_1")
    expect(layout.handoff.tabs()).toEqual({ dir: "ZW5j", id: "ses_1", at: 5 })
    layout.handoff.clearTabs()
    expect(saved().handoff).toEqual({})
    view.unmount()
  })

  it.each([
    [PENDING_MESSAGE_TTL, "msg_1"],
    [PENDING_MESSAGE_TTL + 1000, undefined],
  ])("consumes a pending message %i ms after it was set once", async (delay, expected) => {
    let time = 1_000
    const { layout, saved, view } = await mount({ now: () => time })
    layout.pendingMessage.set("ZW5j/ses_1", "msg_1")
    expect(saved().sessionView["ZW5j/ses_1"]).toEqual({ scroll: {}, pendingMessage: "msg_1", pendingMessageAt: 1_000 })
    time += delay
    expect(layout.pendingMessage.consume("ZW5j/ses_1")).toBe(expected)
    expect(layout.pendingMessage.consume("ZW5j/ses_1")).toBeUndefined()
    expect(saved().sessionView["ZW5j/ses_1"]).toEqual({ scroll: {} })
    view.unmount()
  })

  it("prunes 51 keys to 50 on the first opened session: the oldest unused key and its drafts go", async () => {
    const keys = Array.from({ length: 51 }, (_, index) => `ZW5j/ses_${index}`)
    const sessionView = Object.fromEntries(keys.map((key) => [key, { scroll: { review: { x: 0, y: 1 } } }]))
    // ses_49 was used on an earlier page: its draft outlives the unused ses_48.
    const stored = { sessionView, sessionTabs: { "ZW5j/ses_0": { all: ["a"] } }, lastUsed: { "ZW5j/ses_49": 7 } }
    const backend = fakeServer(healthyServer("/work/app"))
    const { layout, saved, view, platform } = await mount({ layout: stored, server: backend, now: () => 100 })
    const workspace = platform.storage(workspaceStorage("ZW5j"))
    for (const id of ["ses_48", "ses_49"]) {
      workspace.data.set(`session:${id}:prompt`, "{}")
      workspace.data.set(`session:${id}:file-view`, "{}")
      platform.storage().data.set(`ZW5j/prompt/${id}.v2`, "{}")
    }

    layout.view("ZW5j/ses_50")
    await waitFor(() => expect(Object.keys(saved().sessionView)).toHaveLength(50))
    expect(saved().sessionView["ZW5j/ses_48"]).toBeUndefined()
    expect(saved().sessionView["ZW5j/ses_49"]).toBeDefined()
    expect(saved().lastUsed).toEqual({ "ZW5j/ses_49": 7, "ZW5j/ses_50": 100 })
    await waitFor(() => expect(workspace.data.has("session:ses_48:prompt")).toBe(false))
    expect([...workspace.data.keys()].sort()).toEqual(["session:ses_49:file-view", "session:ses_49:prompt"])
    expect(platform.storage().data.has("ZW5j/prompt/ses_48.v2")).toBe(false)
    expect(platform.storage().data.has("ZW5j/prompt/ses_49.v2")).toBe(true)
    view.unmount()
  })

  it("colours an opened project, and sends a colour again after its update failed", async () => {
    const backend = fakeServer({
      ...healthyServer("/work/app"),
      "PATCH /project/p1": json({ name: "UnknownError", data: { message: "down" } }, 500),
    })
    const { layout, server, view } = await mount({ server: backend, projects: [{ worktree: "/work/app", expanded: true }] })
    await waitFor(() => expect(layout.projects.list()[0]).toMatchObject({ id: "p1", icon: { color: "pink" } }))
    await waitFor(() => expect(backend.calls("PATCH /project/p1")).toHaveLength(1))
    // The listed project's sessions load with the context.
    expect(backend.calls("GET /session").length).toBeGreaterThan(0)

    await new Promise((resolve) => setTimeout(resolve, 20))
    server.projects.collapse("/work/app")
    await waitFor(() => expect(backend.calls("PATCH /project/p1")).toHaveLength(2))
    view.unmount()
  })

  it("opens a sandbox's owner instead, and an already listed project only once", async () => {
    const backend = fakeServer({
      ...healthyServer("/work/app"),
      "GET /project": [{ id: "p1", worktree: "/work/app", sandboxes: ["/work/app-sb"] }],
    })
    const { layout, server, view } = await mount({ server: backend })
    await waitFor(() => expect(layout.projects.list()).toEqual([]))
    await new Promise((resolve) => setTimeout(resolve, 50))
    layout.projects.open("/work/app-sb")
    layout.projects.open("/work/app")
    expect(server.projects.list()).toEqual([{ worktree: "/work/app", expanded: true }])
    view.unmount()
  })
})
