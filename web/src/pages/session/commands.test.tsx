import { createMemoryHistory } from "@solidjs/router"
import { cleanup, render, waitFor as waitForDefault } from "@solidjs/testing-library"
import { ToastRegion } from "@larkspan/ui/toast"
import { afterEach, describe, expect, it, vi } from "vitest"
import { BASE_URL, fakeServer, healthyServer } from "../../context/global-sync/server.fake"
import { type CommandValue, useCommand } from "../../context/command"
import { fakePlatform } from "../../context/platform.fake"
import { AppTree } from "../../testing/app-tree"
import { canAddSelectionContext } from "./command-table"

const waitFor = <T,>(check: () => T) => waitForDefault(check, { timeout: 15_000 })
window.scrollTo = () => {}
afterEach(cleanup)

const DIR = "/work/app"
const SEGMENT = Buffer.from(DIR).toString("base64url")

const session = (extra: Record<string, unknown> = {}) => ({
  id: "ses_a",
  title: "First",
  directory: DIR,
  time: { created: 1, updated: 1 },
  ...extra,
})
const turn = (n: number, text: string) => [
  {
    info: { id: `msg_${n}u`, sessionID: "ses_a", role: "user", time: { created: n }, agent: "build" },
    parts: [{ id: `prt_${n}u`, sessionID: "ses_a", messageID: `msg_${n}u`, type: "text", text }],
  },
  {
    info: { id: `msg_${n}v`, sessionID: "ses_a", role: "assistant", parentID: `msg_${n}u`, time: { created: n } },
    parts: [{ id: `prt_${n}v`, sessionID: "ses_a", messageID: `msg_${n}v`, type: "text", text: `answer ${n}` }],
  },
]

/** The session page of a three-prompt session, with the Command context at hand and request bodies kept. */
function mount(options: { config?: Record<string, unknown>; info?: Record<string, unknown> } = {}) {
  const server = fakeServer({
    ...healthyServer(DIR),
    "GET /config": options.config ?? {},
    "GET /global/event": () => new Response(new ReadableStream(), { headers: { "Content-Type": "text/event-stream" } }),
    "GET /session": [session(options.info)],
    "GET /session/ses_a": session(options.info),
    "GET /session/ses_a/message": [...turn(1, "A"), ...turn(2, "B"), ...turn(3, "C")],
    "GET /file": [],
    "GET /file/status": [],
  })
  const bodies: Array<{ route: string; body: unknown }> = []
  const history = createMemoryHistory()
  history.set({ value: `/${SEGMENT}/session/ses_a`, replace: true })
  const platform = fakePlatform({
    fetch(input, init) {
      const url = new URL(String(input))
      if (init?.method === "POST") bodies.push({ route: url.pathname, body: init.body ? JSON.parse(String(init.body)) : undefined })
      return server.fetch(String(input), init)
    },
  })
  let command!: CommandValue
  const Probe = () => {
    command = useCommand()
    return <ToastRegion />
  }
  const view = render(() => <AppTree platform={platform} serverUrl={BASE_URL} history={history} probe={Probe} />)
  const option = (id: string) => command.options().find((entry) => entry.id === id)
  return { view, server, bodies, command: () => command, option }
}

describe("the session's command table", { timeout: 30_000 }, () => {
  it("holds the session's commands while the page is open, with the sharing pair and its slash commands", async () => {
    const page = mount()
    await waitFor(() => expect(page.view.container.querySelector('[data-message-id="msg_3u"]')).not.toBeNull())
    const ids = page.command().options().map((entry) => entry.id)
    expect(ids).toEqual(
      expect.arrayContaining(["session.new", "file.open", "message.previous", "session.undo", "session.share", "session.unshare"]),
    )
    expect(page.option("session.share")?.slash).toBe("share")
    expect(page.option("session.undo")?.disabled).toBe(false)
    expect(page.option("session.redo")?.disabled).toBe(true)
    expect(page.option("session.unshare")?.disabled).toBe(true)
  })

  it("leaves both sharing commands out while the configuration disables sharing", async () => {
    const page = mount({ config: { share: "disabled" } })
    await waitFor(() => expect(page.option("session.undo")).toBeDefined())
    await waitFor(() => expect(page.option("session.share")).toBeUndefined())
    expect(page.option("session.unshare")).toBeUndefined()
    expect(page.command().options().some((entry) => entry.slash === "share")).toBe(false)
  })

  it("titles the share command by the session's state and copies a shared link without a request", async () => {
    const written: string[] = []
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText: async (text: string) => void written.push(text) } })
    const page = mount({ info: { share: { url: "https://share.example/s/1" } } })
    await waitFor(() => expect(page.option("session.share")?.title).toBe("Copy share link"))
    expect(page.option("session.unshare")?.disabled).toBe(false)
    page.command().trigger("session.share")
    await waitFor(() => expect(document.body.textContent).toContain("Copied"))
    expect(page.server.calls("POST /session/ses_a/share")).toHaveLength(0)
    expect(written).toEqual(["https://share.example/s/1"])
    vi.unstubAllGlobals()
  })

  it("undoes the last prompt: the revert goes to the server for C", async () => {
    const page = mount()
    page.server.on("POST /session/ses_a/revert", session({ revert: { messageID: "msg_3u" } }))
    await waitFor(() => expect(page.view.container.querySelector('[data-message-id="msg_3u"]')).not.toBeNull())
    page.command().trigger("session.undo", "slash")
    await waitFor(() => expect(page.bodies).toContainEqual({ route: "/session/ses_a/revert", body: { messageID: "msg_3u" } }))
  })

  it("shows a failed undo as a toast with the server's message", async () => {
    const page = mount()
    page.server.on(
      "POST /session/ses_a/revert",
      () => new Response(JSON.stringify({ data: { message: "Session is locked" } }), { status: 400 }),
    )
    await waitFor(() => expect(page.option("session.undo")?.disabled).toBe(false))
    page.command().trigger("session.undo")
    await waitFor(() => expect(document.body.textContent).toContain("Session is locked"))
    expect(document.body.textContent).toContain("Request failed")
  })
})

describe("adding the selection to the context", () => {
  const pathFromTab = (tab: string) => (tab.startsWith("file://") ? tab.slice(7) : undefined)
  const selections: Record<string, unknown> = { "a.ts": { start: 1, end: 3 }, "b.ts": null }
  it.each([
    { active: undefined, can: false },
    { active: "review", can: false },
    { active: "context", can: false },
    { active: "file://a.ts", can: true },
    { active: "file://b.ts", can: false },
    { active: "file://c.ts", can: false },
  ])("with $active active: $can", ({ active, can }) => {
    expect(canAddSelectionContext({ active, pathFromTab, selectedLines: (path) => selections[path] })).toBe(can)
  })
})
