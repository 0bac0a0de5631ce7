import { createMemoryHistory } from "@solidjs/router"
import { cleanup, fireEvent, render, waitFor as waitForDefault } from "@solidjs/testing-library"
import { afterEach, describe, expect, it } from "vitest"
import { BASE_URL, fakeServer, healthyServer } from "../context/global-sync/server.fake"
import { type LayoutValue, useLayout } from "../context/layout"
import { fakePlatform } from "../context/platform.fake"
import { AppTree } from "../testing/app-tree"

const waitFor = <T,>(check: () => T) => waitForDefault(check, { timeout: 15_000 })
window.scrollTo = () => {}
afterEach(cleanup)

const DIR = "/work/app"
const SEGMENT = Buffer.from(DIR).toString("base64url")

const session = (id: string, title: string) => ({ id, title, directory: DIR, time: { created: 1, updated: 1 } })
/** One turn: the user's prompt and the agent's answer. */
const turn = (sessionID: string, n: number, text: string) => [
  {
    info: { id: `msg_${sessionID}_${n}u`, sessionID, role: "user", time: { created: n }, agent: "build" },
    parts: [{ id: `prt_${n}u`, sessionID, messageID: `msg_${sessionID}_${n}u`, type: "text", text }],
  },
  {
    info: { id: `msg_${sessionID}_${n}v`, sessionID, role: "assistant", parentID: `msg_${sessionID}_${n}u`, time: { created: n } },
    parts: [{ id: `prt_${n}v`, sessionID, messageID: `msg_${sessionID}_${n}v`, type: "text", text: `answer to ${text}` }],
  },
]

function mount(path: string) {
  const server = fakeServer({
    ...healthyServer(DIR),
    "GET /global/event": () => new Response(new ReadableStream(), { headers: { "Content-Type": "text/event-stream" } }),
    "GET /session": [session("ses_a", "First"), session("ses_b", "Second")],
    "GET /session/ses_a": session("ses_a", "First"),
    "GET /session/ses_b": session("ses_b", "Second"),
    "GET /session/ses_a/message": turn("ses_a", 1, "hello a"),
    "GET /session/ses_b/message": turn("ses_b", 1, "hello b"),
  })
  const history = createMemoryHistory()
  history.set({ value: path, replace: true })
  const platform = fakePlatform({ fetch: (input, init) => server.fetch(String(input), init) })
  let layout!: LayoutValue
  const LayoutProbe = () => {
    layout = useLayout()
    return null
  }
  const view = render(() => <AppTree platform={platform} serverUrl={BASE_URL} history={history} probe={LayoutProbe} />)
  const q = <E extends Element = HTMLElement>(selector: string) => view.container.querySelector<E & Element>(selector)
  /** Waits for the element to appear. */
  const find = <E extends HTMLElement = HTMLElement>(selector: string) =>
    waitFor(() => {
      const found = q<E>(selector)
      if (!found) throw new Error(`${selector} is not on the page`)
      return found
    })
  return { view, history, server, q, find, layout: () => layout }
}

describe("the session page", { timeout: 30_000 }, () => {
  it("shows a session's turns and loads each session it opens", async () => {
    const page = mount(`/${SEGMENT}/session/ses_a`)
    await waitFor(() => expect(page.q('[data-message-id="msg_ses_a_1u"]')?.textContent).toContain("answer to hello a"))
    expect(page.q("[data-slot=session-timeline-title]")?.textContent).toBe("First")

    page.history.set({ value: `/${SEGMENT}/session/ses_b` })
    await waitFor(() => expect(page.q('[data-message-id="msg_ses_b_1u"]')).not.toBeNull())
    expect(page.server.calls("GET /session/ses_b/message")).toHaveLength(1)
  })

  it("renames by double-clicking the title, and a new session starts with the editor closed", async () => {
    const page = mount(`/${SEGMENT}/session/ses_a`)
    page.server.on("PATCH /session/ses_a", session("ses_a", "Renamed"))
    const title = await page.find("[data-slot=session-timeline-title]")
    fireEvent.dblClick(title)
    const input = await page.find<HTMLInputElement>("[data-slot=session-timeline-title-input]")
    expect(input.value).toBe("First")
    fireEvent.input(input, { target: { value: "Renamed" } })
    fireEvent.keyDown(input, { key: "Enter" })
    await waitFor(() => expect(page.q("[data-slot=session-timeline-title]")?.textContent).toBe("Renamed"))
    expect(page.server.calls("PATCH /session/ses_a")).toHaveLength(1)

    // The editor left open on one session does not follow the user to the next.
    fireEvent.dblClick(page.q("[data-slot=session-timeline-title]")!)
    await waitFor(() => expect(page.q("[data-slot=session-timeline-title-input]")).not.toBeNull())
    page.history.set({ value: `/${SEGMENT}/session/ses_b` })
    await waitFor(() => expect(page.q("[data-slot=session-timeline-title]")?.textContent).toBe("Second"))
    expect(page.q("[data-slot=session-timeline-title-input]")).toBeNull()
  })

  it("gives the new-session view's tabs to the session its prompt created, and only that one", async () => {
    const page = mount(`/${SEGMENT}/session`)
    await page.find("[data-component=new-session-view]")
    const layout = page.layout()
    await waitFor(() => expect(layout.ready()).toBe(true))
    const fresh = layout.tabs(SEGMENT)
    fresh.open("file://src/a.ts")
    fresh.open("file://src/b.ts")
    layout.handoff.setTabs(SEGMENT, "ses_b")

    // Another session first: the record waits for its own session.
    page.history.set({ value: `/${SEGMENT}/session/ses_a` })
    await page.find('[data-message-id="msg_ses_a_1u"]')
    expect(layout.tabs(`${SEGMENT}/ses_a`).all()).toEqual([])
    expect(layout.handoff.tabs()?.id).toBe("ses_b")

    // From one session to another is no handoff either; from the new-session view it is.
    page.history.set({ value: `/${SEGMENT}/session/ses_b` })
    await page.find('[data-message-id="msg_ses_b_1u"]')
    expect(layout.tabs(`${SEGMENT}/ses_b`).all()).toEqual([])
    page.history.set({ value: `/${SEGMENT}/session` })
    await page.find("[data-component=new-session-view]")
    page.history.set({ value: `/${SEGMENT}/session/ses_b` })
    await waitFor(() => expect(layout.tabs(`${SEGMENT}/ses_b`).all()).toEqual(["file://src/a.ts", "file://src/b.ts"]))
    expect(layout.tabs(`${SEGMENT}/ses_b`).active()).toBe("file://src/b.ts")
    expect(layout.tabs(SEGMENT).all()).toEqual([])
    expect(layout.handoff.tabs()).toBeUndefined()
  })
})
