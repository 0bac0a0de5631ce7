// The real session page over a fake server holding one session of `?turns=N` quick turns (every
// fifth with a tool). Before the application starts, the page wraps the idle callbacks so that
// every backfill step's own time is recorded (`window.navigationBench`).

import "./page.css"
import { createMemoryHistory } from "@solidjs/router"
import { render } from "solid-js/web"
import { BASE_URL, fakeServer, healthyServer } from "../../../web/src/context/global-sync/server.fake"
import { fakePlatform } from "../../../web/src/context/platform.fake"
import { AppTree } from "../../../web/src/testing/app-tree"

declare global {
  interface Window {
    navigationBench: { start: number; steps: number[]; open(): void }
  }
}

const DIR = "/work/app"
const SEGMENT = btoa(DIR).replace(/=+$/, "").replace(/\+/g, "-").replace(/\//g, "_")
const turns = Number(new URLSearchParams(location.search).get("turns") ?? 500)
const id = (n: number) => String(n).padStart(5, "0")
const SID = "ses_bench"

function turn(n: number) {
  const user = `msg_${id(n)}u`
  const answer = `msg_${id(n)}v`
  const tool =
    n % 5 === 4
      ? [
          {
            id: `prt_${id(n)}t`,
            sessionID: SID,
            messageID: answer,
            type: "tool",
            callID: `call_${n}`,
            tool: "read",
            state: { status: "completed", input: { filePath: "README.md" }, output: "# Readme", title: "README.md", metadata: {}, time: { start: 1, end: 2 } },
          },
        ]
      : []
  return [
    { info: { id: user, sessionID: SID, role: "user", time: { created: n } }, parts: [{ id: `prt_${id(n)}u`, sessionID: SID, messageID: user, type: "text", text: `quick turn ${n}` }] },
    {
      info: { id: answer, sessionID: SID, role: "assistant", parentID: user, time: { created: n, completed: n + 1 } },
      parts: [...tool, { id: `prt_${id(n)}v`, sessionID: SID, messageID: answer, type: "text", text: "Done. This quick answer comes from the stand-in." }],
    },
  ]
}

const server = fakeServer({
  ...healthyServer(DIR),
  "GET /global/event": () => new Response(new ReadableStream(), { headers: { "Content-Type": "text/event-stream" } }),
  "GET /session": [{ id: SID, title: "Bench", directory: DIR, time: { created: 1, updated: 1 } }],
  "GET /session/ses_bench": { id: SID, title: "Bench", directory: DIR, time: { created: 1, updated: 1 } },
  "GET /session/ses_bench/message": Array.from({ length: turns }, (_, n) => turn(n)).flat(),
  "GET /file": [],
})

const steps: number[] = []
const idle = window.requestIdleCallback?.bind(window)
if (idle) {
  window.requestIdleCallback = ((callback: IdleRequestCallback, options?: IdleRequestOptions) =>
    idle((deadline) => {
      const start = performance.now()
      callback(deadline)
      steps.push(performance.now() - start)
    }, options)) as typeof window.requestIdleCallback
}

const history = createMemoryHistory()
history.set({ value: `/${SEGMENT}/session`, replace: true })
window.navigationBench = {
  start: 0,
  steps,
  open() {
    window.navigationBench.start = performance.now()
    history.set({ value: `/${SEGMENT}/session/${SID}` })
  },
}

render(
  () => <AppTree platform={fakePlatform({ fetch: (input, init) => server.fetch(String(input), init) })} serverUrl={BASE_URL} history={history} pageStyle={{ height: "100vh" }} />,
  document.getElementById("root")!,
)
document.body.dataset.ready = ""
