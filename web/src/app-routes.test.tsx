import { createMemoryHistory } from "@solidjs/router"
import { cleanup, render, waitFor as waitForDefault } from "@solidjs/testing-library"
import { afterEach, describe, expect, it, vi } from "vitest"
import { fakePlatform } from "./context/platform.fake"
import { AppTree } from "./testing/app-tree"

// The invalid-directory toasts (the failed bootstrap requests of this small server toast too).
const toasts = vi.hoisted(() => [] as Array<{ title?: string; description?: string }>)
vi.mock("@larkspan/ui/toast", async (original) => ({
  ...(await original<typeof import("@larkspan/ui/toast")>()),
  showToast: (options: { title?: string; description?: string }) => {
    if (options.description === "Invalid directory in URL.") toasts.push(options)
    return 0
  },
}))

/** The bootstrap and the lazy pages take a while when the whole suite runs at once on a busy machine. */
const waitFor = <T,>(check: () => T) => waitForDefault(check, { timeout: 15_000 })

// The router scrolls to the top on navigation, which jsdom does not implement.
window.scrollTo = () => {}

afterEach(() => {
  cleanup()
  toasts.length = 0
})

const json = (value: unknown) => new Response(JSON.stringify(value), { headers: { "Content-Type": "application/json" } })

/** A server with two projects under the home folder; the event stream stays open and silent. */
async function serverFetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  const path = new URL(String(input)).pathname
  if (path === "/global/event") {
    const signal = init?.signal
    const body = new ReadableStream<Uint8Array>({
      start: (controller) => signal?.addEventListener("abort", () => controller.error(new DOMException("aborted", "AbortError"))),
    })
    return new Response(body, { headers: { "Content-Type": "text/event-stream" } })
  }
  if (path === "/global/health") return json({ healthy: true })
  if (path === "/path") return json({ home: "/u/al", state: "", config: "", worktree: "", directory: "" })
  if (path === "/project")
    return json([
      { id: "p1", worktree: "/u/al/older", time: { created: 1_000 } },
      { id: "p2", worktree: "/u/alice/newer", time: { created: 1_000, updated: Date.now() - 60_000 } },
    ])
  return new Response("{}", { status: 404, headers: { "Content-Type": "application/json" } })
}

function mount(path: string) {
  const history = createMemoryHistory()
  history.set({ value: path, replace: true })
  const platform = fakePlatform({ fetch: serverFetch })
  const view = render(() => <AppTree platform={platform} serverUrl={"http://127.0.0.1:4096"} history={history} />)
  return { view, history, location: () => history.get() }
}

// The first visit of a session route loads the session page's code, which takes seconds on a busy machine.
describe("the routes", { timeout: 30_000 }, () => {
  it("opens a directory segment on its new-session view", async () => {
    const { view, location } = mount("/L3dvcmsvYXBw")
    await waitFor(() => expect(location()).toBe("/L3dvcmsvYXBw/session"))
    // The new-session view shows the directory as its parent and its emphasised last segment.
    const directory = await waitFor(() => {
      const slot = view.container.querySelector<HTMLElement>("[data-slot=session-page-directory]")
      expect(slot?.textContent).toBe("/work/app")
      return slot!
    })
    const page = directory.closest<HTMLElement>("[data-component=session-page]")!
    expect(page.dataset.session).toBe("new")
  })

  it("keeps the one session page mounted while the session id changes", async () => {
    const { view, history } = mount("/L3dvcmsvYXBw/session")
    const page = () => view.container.querySelector<HTMLElement>("[data-component=session-page]")
    await waitFor(() => expect(page()?.dataset.session).toBe("new"))
    const pages = [page()]
    for (const id of ["ses_a", "ses_b"]) {
      history.set({ value: `/L3dvcmsvYXBw/session/${id}` })
      await waitFor(() => expect(page()?.dataset.session).toBe(id))
      pages.push(page())
    }
    expect(new Set(pages).size).toBe(1)
  })

  it("goes home with one toast per distinct invalid directory", async () => {
    const { history, location } = mount("/not*base64")
    await waitFor(() => expect(location()).toBe("/"))
    expect(toasts).toEqual([{ variant: "error", title: "Request failed", description: "Invalid directory in URL." }])

    history.set({ value: "/not*base64" })
    await waitFor(() => expect(location()).toBe("/"))
    expect(toasts).toHaveLength(1)

    history.set({ value: "/_-8" })
    await waitFor(() => expect(location()).toBe("/"))
    history.set({ value: "/not*base64" })
    await waitFor(() => expect(location()).toBe("/"))
    expect(toasts).toHaveLength(3)
  })

  it("lists the recent projects on the home page, newest first, with the home folder as ~", async () => {
    const { view } = mount("/")
    const rows = await waitFor(() => {
      const found = view.container.querySelectorAll("[data-slot=home-project]")
      expect(found).toHaveLength(2)
      return [...found]
    })
    expect(rows.map((row) => row.querySelector("[data-slot=home-project-path]")!.textContent)).toEqual([
      "/u/alice/newer",
      "~/older",
    ])
    expect(rows[0]!.querySelector("[data-slot=home-project-time]")!.textContent).toBe("1 minute ago")
  })
})
