// The application's routes inside the app shell over a fake server and in-memory store files: the
// git project "/work/app" is open, with two sandboxes and four sessions, showing session "ses_a".

import "./fixture.css"
import { createMemoryHistory } from "@solidjs/router"
import { render } from "solid-js/web"
import { BASE_URL, fakeServer, healthyServer } from "../../../web/src/context/global-sync/server.fake"
import { type LayoutValue, useLayout } from "../../../web/src/context/layout"
import { fakePlatform, fakeStorage } from "../../../web/src/context/platform.fake"
import { AppTree } from "../../../web/src/testing/app-tree"

declare global {
  interface Window {
    frameFixture: {
      layout?: LayoutValue
      /** How many times the server was asked "METHOD /path". */
      calls(route: string): number
      /** A record of the global store file, parsed. */
      stored(key: string): unknown
    }
  }
}

const DIR = "/work/app"
const SEGMENT = btoa(DIR).replace(/=+$/, "").replace(/\+/g, "-").replace(/\//g, "_")
const session = (id: string, title: string, updated = 1) => ({ id, title, directory: DIR, time: { created: 1, updated } })
// The two newest are what the sidebar prefetches while the route names no session (a moment at
// start-up); the rows that the hover and focus cases use are never among them.
const sessions = [
  session("ses_a", "Alpha"),
  session("ses_b", "Beta"),
  session("ses_c", "Gamma"),
  session("ses_d", "Delta"),
  session("ses_e", "Epsilon", 2),
  session("ses_f", "Zeta", 2),
]

const server = fakeServer({
  ...healthyServer(DIR),
  "GET /global/event": () => new Response(new ReadableStream(), { headers: { "Content-Type": "text/event-stream" } }),
  "GET /project": [{ id: "p1", worktree: DIR, vcs: "git", sandboxes: ["/work/s1", "/work/s2"] }],
  "GET /session": sessions,
  ...Object.fromEntries(sessions.map((item) => [`GET /session/${item.id}`, item])),
  ...Object.fromEntries(sessions.map((item) => [`GET /session/${item.id}/message`, []])),
})
const platform = fakePlatform({ fetch: (input, init) => server.fetch(String(input), init) })
const serverRecord = { list: [], currentSidecarUrl: "", projects: { local: [{ worktree: DIR, expanded: true }] }, lastProject: { local: DIR } }
platform.files.set("larkspan.global.dat", fakeStorage({ server: JSON.stringify(serverRecord) }))
const history = createMemoryHistory()
history.set({ value: `/${SEGMENT}/session/ses_a`, replace: true })

window.frameFixture = {
  calls: (route) => server.calls(route).length,
  stored: (key) => {
    const text = platform.storage("larkspan.global.dat").data.get(key)
    return text === undefined ? undefined : JSON.parse(text)
  },
}

function LayoutProbe() {
  window.frameFixture.layout = useLayout()
  return null
}

render(
  () => <AppTree platform={platform} serverUrl={BASE_URL} history={history} probe={LayoutProbe} shell />,
  document.getElementById("root")!,
)
