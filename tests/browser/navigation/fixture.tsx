// The session page over a fake server with a long session: "ses_long" has 45 turns of mixed
// heights, "ses_other" a single turn. Idle callbacks wait until the test releases them, so that
// each backfill step can be watched.

import "./fixture.css"
import { createMemoryHistory } from "@solidjs/router"
import { render } from "solid-js/web"
import { BASE_URL, fakeServer, healthyServer } from "../../../web/src/context/global-sync/server.fake"
import { type LayoutValue, useLayout } from "../../../web/src/context/layout"
import { fakePlatform } from "../../../web/src/context/platform.fake"
import { AppTree } from "../../../web/src/testing/app-tree"

declare global {
  interface Window {
    navigationFixture: {
      segment: string
      open(sessionID: string): void
      /** Runs the idle callbacks waiting now; answers how many ran. */
      releaseIdle(): number
      pendingIdle(): number
      layout?: LayoutValue
    }
  }
}

const DIR = "/work/app"
const SEGMENT = btoa(DIR).replace(/=+$/, "").replace(/\+/g, "-").replace(/\//g, "_")
const TURNS = 45
const session = (id: string, title: string) => ({ id, title, directory: DIR, time: { created: 1, updated: 1 } })
const id = (n: number) => String(n).padStart(3, "0")
const paragraph = "The answer goes on for a while so that turns differ in height. "
const turn = (sessionID: string, n: number) => [
  {
    info: { id: `msg_${id(n)}u`, sessionID, role: "user", time: { created: n } },
    parts: [{ id: `prt_${id(n)}u`, sessionID, messageID: `msg_${id(n)}u`, type: "text", text: `prompt ${n}` }],
  },
  {
    info: { id: `msg_${id(n)}v`, sessionID, role: "assistant", parentID: `msg_${id(n)}u`, time: { created: n, completed: n } },
    parts: [
      {
        id: `prt_${id(n)}v`,
        sessionID,
        messageID: `msg_${id(n)}v`,
        type: "text",
        text: `answer ${n}. ${paragraph.repeat(1 + ((n * 7) % 12))}`,
      },
    ],
  },
]

const server = fakeServer({
  ...healthyServer(DIR),
  "GET /global/event": () => new Response(new ReadableStream(), { headers: { "Content-Type": "text/event-stream" } }),
  "GET /session": [session("ses_long", "Long"), session("ses_other", "Other")],
  "GET /session/ses_long": session("ses_long", "Long"),
  "GET /session/ses_other": session("ses_other", "Other"),
  "GET /session/ses_long/message": Array.from({ length: TURNS }, (_, n) => turn("ses_long", n)).flat(),
  "GET /session/ses_other/message": turn("ses_other", 900),
  "GET /file": [],
})

const idle = new Map<number, () => void>()
let handles = 0
window.requestIdleCallback = ((callback: () => void) => {
  idle.set(++handles, callback)
  return handles
}) as typeof window.requestIdleCallback
window.cancelIdleCallback = (handle: number) => void idle.delete(handle)

const platform = fakePlatform({ fetch: (input, init) => server.fetch(String(input), init) })
const history = createMemoryHistory()
const start = new URLSearchParams(location.search).get("session") ?? "ses_long"
history.set({ value: `/${SEGMENT}/session/${start}`, replace: true })
window.navigationFixture = {
  segment: SEGMENT,
  open: (sessionID) => history.set({ value: `/${SEGMENT}/session/${sessionID}` }),
  releaseIdle() {
    const waiting = [...idle.values()]
    idle.clear()
    for (const callback of waiting) callback()
    return waiting.length
  },
  pendingIdle: () => idle.size,
}

function LayoutProbe() {
  window.navigationFixture.layout = useLayout()
  return null
}

render(
  () => <AppTree platform={platform} serverUrl={BASE_URL} history={history} probe={LayoutProbe} pageStyle={{ height: "100vh" }} />,
  document.getElementById("root")!,
)
