// The application's routes with the session page over a fake server and in-memory store files:
// session "ses_a" has one turn, "ses_b" has one turn and a pending permission request.

import "./fixture.css"
import { createMemoryHistory } from "@solidjs/router"
import { render } from "solid-js/web"
import { BASE_URL, fakeServer, healthyServer } from "../../../web/src/context/global-sync/server.fake"
import { type LayoutValue, useLayout } from "../../../web/src/context/layout"
import { fakePlatform } from "../../../web/src/context/platform.fake"
import { AppTree } from "../../../web/src/testing/app-tree"

declare global {
  interface Window {
    sessionFixture: {
      /** The route path of a session of the fixture's directory. */
      open(sessionID: string): void
      layout?: LayoutValue
    }
  }
}

const DIR = "/work/app"
const SEGMENT = btoa(DIR).replace(/=+$/, "").replace(/\+/g, "-").replace(/\//g, "_")
const session = (id: string, title: string) => ({ id, title, directory: DIR, time: { created: 1, updated: 1 } })
const turn = (sessionID: string, text: string) => [
  {
    info: { id: `msg_${sessionID}_u`, sessionID, role: "user", time: { created: 1 } },
    parts: [{ id: `prt_${sessionID}_u`, sessionID, messageID: `msg_${sessionID}_u`, type: "text", text }],
  },
]

const server = fakeServer({
  ...healthyServer(DIR),
  "GET /global/event": () => new Response(new ReadableStream(), { headers: { "Content-Type": "text/event-stream" } }),
  "GET /session": [session("ses_a", "First"), session("ses_b", "Waiting")],
  "GET /session/ses_a": session("ses_a", "First"),
  "GET /session/ses_b": session("ses_b", "Waiting"),
  "GET /session/ses_a/message": turn("ses_a", "hello"),
  "GET /session/ses_b/message": turn("ses_b", "run it"),
  "GET /permission": [{ id: "per_1", sessionID: "ses_b", permission: "bash", patterns: ["make"], metadata: {} }],
})
const platform = fakePlatform({ fetch: (input, init) => server.fetch(String(input), init) })
const history = createMemoryHistory()
history.set({ value: `/${SEGMENT}/session/ses_a`, replace: true })
window.sessionFixture = { open: (id) => history.set({ value: `/${SEGMENT}/session/${id}` }) }

function LayoutProbe() {
  window.sessionFixture.layout = useLayout()
  return null
}

render(
  () => <AppTree platform={platform} serverUrl={BASE_URL} history={history} probe={LayoutProbe} pageStyle={{ height: "100vh" }} />,
  document.getElementById("root")!,
)
