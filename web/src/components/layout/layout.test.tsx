// The app shell on a memory router against a small fake server: the project it opens at start,
// and the notices of permission requests and questions.

import { createMemoryHistory } from "@solidjs/router"
import { cleanup, render, waitFor as waitForDefault } from "@solidjs/testing-library"
import { afterEach, describe, expect, it, vi } from "vitest"
import { fakePlatform, fakeStorage } from "../../context/platform.fake"
import { AppTree } from "../../testing/app-tree"

const toasts = vi.hoisted(() => [] as Array<{ title?: string; description?: string; persistent?: boolean }>)
vi.mock("@larkspan/ui/toast", async (original) => ({
  ...(await original<typeof import("@larkspan/ui/toast")>()),
  showToast: (options: { title?: string; description?: string; persistent?: boolean }) => {
    if (options.persistent) toasts.push(options)
    return toasts.length
  },
}))

const waitFor = <T,>(check: () => T) => waitForDefault(check, { timeout: 15_000 })
window.scrollTo = () => {}
afterEach(() => {
  cleanup()
  toasts.length = 0
  vi.restoreAllMocks()
})

const json = (value: unknown) => new Response(JSON.stringify(value), { headers: { "Content-Type": "application/json" } })
const segment = (directory: string) => Buffer.from(directory).toString("base64url")

const sessions = [
  { id: "ses_child", parentID: "ses_parent", directory: "/w/b", title: "Helper", time: { created: 1, updated: 1 } },
  { id: "ses_other", directory: "/w/b", title: "Other", time: { created: 1, updated: 1 } },
  { id: "ses_parent", directory: "/w/b", title: "Parent", time: { created: 1, updated: 1 } },
]

/** A server with two projects, a few sessions in /w/b, and an event stream the test writes to. */
function fakeServer() {
  const encoder = new TextEncoder()
  let stream: ReadableStreamDefaultController<Uint8Array> | undefined
  const fetch = async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    const url = new URL(String(input))
    const path = url.pathname
    if (path === "/global/event") {
      const body = new ReadableStream<Uint8Array>({
        start: (controller) => {
          stream = controller
          controller.enqueue(encoder.encode(`data: ${JSON.stringify({ payload: { type: "server.connected", properties: {} } })}\n\n`))
          init?.signal?.addEventListener("abort", () => controller.error(new DOMException("aborted", "AbortError")))
        },
      })
      return new Response(body, { headers: { "Content-Type": "text/event-stream" } })
    }
    if (path === "/global/health") return json({ healthy: true })
    if (path === "/path") return json({ home: "/w", state: "", config: "", worktree: "", directory: "" })
    if (path === "/project")
      return json([
        { id: "pa", worktree: "/w/a", time: { created: 1 } },
        { id: "pb", worktree: "/w/b", time: { created: 1 } },
      ])
    if (path === "/session") return json(url.searchParams.get("directory") === "/w/b" ? sessions : [])
    return new Response("{}", { status: 404, headers: { "Content-Type": "application/json" } })
  }
  const send = (directory: string, type: string, properties: Record<string, unknown>) =>
    stream?.enqueue(encoder.encode(`data: ${JSON.stringify({ directory, payload: { type, properties } })}\n\n`))
  return { fetch, send }
}

function mount(path: string, server = fakeServer()) {
  const history = createMemoryHistory()
  history.set({ value: path, replace: true })
  const platform = fakePlatform({ fetch: server.fetch })
  const record = {
    list: [],
    currentSidecarUrl: "",
    projects: { local: [{ worktree: "/w/a", expanded: true }, { worktree: "/w/b", expanded: true }] },
    lastProject: { local: "/w/b" },
  }
  platform.files.set("larkspan.global.dat", fakeStorage({ server: JSON.stringify(record) }))
  const notify = vi.spyOn(platform, "notify").mockResolvedValue(undefined)
  const view = render(() => <AppTree platform={platform} serverUrl="http://127.0.0.1:4096" history={history} shell />)
  return { view, history, server, notify, location: () => history.get() }
}

describe("the app shell", { timeout: 30_000 }, () => {
  it("starts on the remembered project without showing the home page", async () => {
    const sawHome: boolean[] = []
    const { view, location } = mount("/")
    const observer = new MutationObserver(() => sawHome.push(!!view.container.querySelector("[data-component=home]")))
    observer.observe(view.container, { subtree: true, childList: true })
    await waitFor(() => expect(location()).toBe(`/${segment("/w/b")}/session`))
    observer.disconnect()
    expect(sawHome).not.toContain(true)
    expect(view.container.querySelector("[data-component=titlebar] #ferncast-titlebar-right")).not.toBeNull()
  })

  it("folds bursts of permission requests into one notice and leaves the shown session's family alone", async () => {
    const { server, notify, view } = mount(`/${segment("/w/b")}/session/ses_parent`)
    // The sessions of the shown project are loaded by the shell.
    await waitFor(() => expect(view.container.querySelector('[data-session-id="ses_other"]')).not.toBeNull())
    let now = 1_000_000
    vi.spyOn(Date, "now").mockImplementation(() => now)

    const ask = (sessionID: string, type = "permission.asked") =>
      server.send("/w/b", type, { id: `per_${now}`, sessionID, permission: "bash" })
    // Each event is handled before the clock moves on (the stream applies them in batches).
    const handled = () => new Promise((resolve) => setTimeout(resolve, 200))
    ask("ses_other")
    await waitFor(() => expect(notify).toHaveBeenCalledTimes(1))
    now += 3_000
    ask("ses_other")
    await handled()
    expect(notify).toHaveBeenCalledTimes(1)
    now += 3_000
    ask("ses_other")
    await waitFor(() => expect(notify).toHaveBeenCalledTimes(2))
    expect(notify).toHaveBeenLastCalledWith("Permission required", "Other in b needs permission", `/${segment("/w/b")}/session/ses_other`)
    expect(toasts.map((toast) => toast.title)).toEqual(["Permission required", "Permission required"])

    // A sub-agent's question while its parent is on screen: a system notification, no toast.
    ask("ses_child", "question.asked")
    await waitFor(() => expect(notify).toHaveBeenCalledTimes(3))
    expect(notify).toHaveBeenLastCalledWith("Question", "Helper in b has a question", expect.any(String))
    expect(toasts).toHaveLength(2)
  })

  it("steps to the next and previous session of the sidebar with Alt+Down and Alt+Up, wrapping around", async () => {
    const { view, location } = mount(`/${segment("/w/b")}/session/ses_parent`)
    await waitFor(() => expect(view.container.querySelector('[data-session-id="ses_other"]')).not.toBeNull())
    const press = (key: string) => document.dispatchEvent(new KeyboardEvent("keydown", { key, altKey: true, bubbles: true }))
    press("ArrowDown")
    await waitFor(() => expect(location()).toBe(`/${segment("/w/b")}/session/ses_other`))
    press("ArrowUp")
    await waitFor(() => expect(location()).toBe(`/${segment("/w/b")}/session/ses_parent`))
    // The sub-agent's session is not a row of the sidebar, so it is never stepped to.
    expect(view.container.querySelector('[data-session-id="ses_child"]')).toBeNull()
  })
})
