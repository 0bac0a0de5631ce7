// The session page over a fake server, for the prompt editor: session "ses_a" is empty and its
// stored draft can be seeded before the page loads (`?draft=pills`, or the benchmark's
// `?draft=bench`); sent requests are recorded.

import "./fixture.css"
import { ToastRegion } from "@larkspan/ui/toast"
import { createMemoryHistory } from "@solidjs/router"
import { render } from "solid-js/web"
import { BASE_URL, fakeServer, healthyServer } from "../../../web/src/context/global-sync/server.fake"
import { workspaceStorage } from "../../../web/src/context/persist"
import { fakePlatform } from "../../../web/src/context/platform.fake"
import { AppTree } from "../../../web/src/testing/app-tree"

declare global {
  interface Window {
    promptFixture: {
      /** Bodies of the requests sent so far, by "METHOD /path". */
      sent: Array<{ route: string; body: unknown }>
    }
  }
}

const DIR = "/work/app"
const SEGMENT = btoa(DIR).replace(/=+$/, "").replace(/\+/g, "-").replace(/\//g, "_")
const session = { id: "ses_a", title: "First", directory: DIR, time: { created: 1, updated: 1 } }
const model = { id: "standard", name: "Standard", family: "standard", release_date: new Date().toISOString().slice(0, 10), variants: {} }

const server = fakeServer({
  ...healthyServer(DIR),
  "GET /global/event": () => new Response(new ReadableStream(), { headers: { "Content-Type": "text/event-stream" } }),
  "GET /provider": { all: [{ id: "quillmark", name: "Quillmark", models: { standard: model } }], connected: ["quillmark"], default: { quillmark: "standard" } },
  "GET /session": [session],
  "GET /session/ses_a": session,
  "GET /session/ses_a/message": [],
  // Without these the page shows a failure toast whose progress bar animates for seconds: frames
  // and layouts that typing would wait behind.
  "GET /session/ses_a/diff": [],
  "GET /file": [],
  // For the popovers: one mentionable agent beside the hidden and primary ones and commands of
  // two sources; the file search (below) answers with the query in each path.
  "GET /agent": [
    { name: "build", mode: "primary" },
    { name: "explore", mode: "subagent" },
    { name: "secret", mode: "subagent", hidden: true },
  ],
  "GET /command": [
    { name: "review", description: "Review the changes", source: "command" },
    { name: "release-notes", description: "Write release notes", source: "skill" },
  ],
  // The answer never comes: the optimistic turn stays on screen.
  "POST /session/ses_a/message": () => new Promise(() => {}),
})

window.promptFixture = { sent: [] }
const platform = fakePlatform({
  fetch: async (input, init) => {
    const url = new URL(String(input))
    const route = `${init?.method ?? "GET"} ${url.pathname}`
    if (route === "GET /find/file") {
      const query = url.searchParams.get("query") ?? ""
      const found = Array.from({ length: 20 }, (_, index) => `src/${query}-${index}.ts`)
      return new Response(JSON.stringify(found), { headers: { "Content-Type": "application/json" } })
    }
    if (init?.method && init.method !== "GET") {
      window.promptFixture.sent.push({ route, body: init.body ? JSON.parse(String(init.body)) : undefined })
    }
    return server.fetch(String(input), init)
  },
})

const pill = (path: string, start: number) => ({ type: "file", path, content: `@${path}`, start, end: start + path.length + 1 })
if (new URLSearchParams(location.search).get("draft") === "pills") {
  const prompt = [{ type: "text", content: "see ", start: 0, end: 4 }, pill("a.ts", 4), { type: "text", content: " and ", start: 9, end: 14 }, pill("b.ts", 14)]
  void platform.storage(workspaceStorage(SEGMENT)).setItem("session:ses_a:prompt", JSON.stringify({ prompt, context: { items: [] } }))
}

// The benchmark's draft: about 2,000 characters with 20 pills, and with `image=5mb` a 5 MB image.
if (new URLSearchParams(location.search).get("draft") === "bench") {
  const prompt: unknown[] = []
  let at = 0
  for (let index = 0; index < 20; index++) {
    const text = `Part ${index}: ${"the quick brown fox jumps over the lazy dog ".repeat(2)}`
    prompt.push({ type: "text", content: text, start: at, end: (at += text.length) })
    const path = `src/module-${index}/file.ts`
    prompt.push({ ...pill(path, at) })
    at += path.length + 1
  }
  if (new URLSearchParams(location.search).get("image") === "5mb") {
    prompt.push({ type: "image", id: "bench-image", filename: "big.png", mime: "image/png", dataUrl: `data:image/png;base64,${"A".repeat(5 << 20)}` })
  }
  void platform.storage(workspaceStorage(SEGMENT)).setItem("session:ses_a:prompt", JSON.stringify({ prompt, context: { items: [] } }))
}

const history = createMemoryHistory()
history.set({ value: `/${SEGMENT}/session/ses_a`, replace: true })

render(
  () => (
    <>
      <AppTree platform={platform} serverUrl={BASE_URL} history={history} pageStyle={{ height: "100vh" }} />
      {/* The application frame that holds the toast region is not part of this page. */}
      <ToastRegion />
    </>
  ),
  document.getElementById("root")!,
)
