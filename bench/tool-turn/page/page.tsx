// The real session page over a fake server whose event stream plays a turn of `?calls=N` finished
// tool calls (the stand-in's `toolcalls N`: every renderer and the generic row, one call every
// 15 ms, each sent pending, running and completed). `window.toolTurnBench.stream()` starts it.

import "./page.css"
import { createMemoryHistory } from "@solidjs/router"
import { render } from "solid-js/web"
import { BASE_URL, fakeServer, healthyServer } from "../../../web/src/context/global-sync/server.fake"
import { fakePlatform } from "../../../web/src/context/platform.fake"
import { AppTree } from "../../../web/src/testing/app-tree"

declare global {
  interface Window {
    toolTurnBench: { stream(): Promise<void> }
    __turnEnded?: boolean
  }
}

const DIR = "/work/app"
const SEGMENT = btoa(DIR).replace(/=+$/, "").replace(/\+/g, "-").replace(/\//g, "_")
const SID = "ses_bench"
const USER = "msg_00001u"
const ANSWER = "msg_00001v"
const CALL_MS = 15
const calls = Number(new URLSearchParams(location.search).get("calls") ?? 200)

interface Call {
  tool: string
  input: Record<string, unknown>
  title: string
  output: string
  metadata: Record<string, unknown>
}

const todos = (done: number, total: number) =>
  Array.from({ length: total }, (_, i) => ({
    id: String(i + 1),
    content: ["Read the project", "Search for tests", "Edit the helper", "Run the checks", "Write the summary"][i % 5],
    status: i < done ? "completed" : i === done ? "in_progress" : "pending",
    priority: "medium",
  }))

/** The stand-in's canned call `i`. */
function cannedCall(i: number): Call {
  const n = String(i + 1)
  const file = `${DIR}/src/module-${n}.ts`
  const call = (tool: string, input: Record<string, unknown>, output: string, metadata = {}, title = ""): Call => ({
    tool,
    input,
    title,
    output,
    metadata,
  })
  switch (i % 13) {
    case 0:
      return call("read", { filePath: file }, "<file>\n00001| export {}\n</file>", {}, `src/module-${n}.ts`)
    case 1:
      return call("list", { path: `${DIR}/src` }, `src/\n  module-${n}.ts\n  __init__.py\n`)
    case 2:
      return call("glob", { path: DIR, pattern: "**/*.ts" }, `${file}\n`)
    case 3:
      return call("grep", { path: DIR, pattern: "export", include: "*.ts" }, `Found 1 matches\n${file}:\n  Line 1: export {}\n`)
    case 4:
      return call("webfetch", { url: `https://example.com/page-${n}`, format: "markdown" }, `## Page ${n}\n\nSome *fetched* text.`)
    case 5:
      return call("bash", { command: `echo ${n}`, description: `Echoes ${n}` }, `${n}\n`, { output: `${n}\n` })
    case 6: {
      const before = `export const value = ${n}\n`
      const after = `export const value = ${n} + 1\n`
      return call("edit", { filePath: file, oldString: before, newString: after }, "Edit applied successfully.", {
        filediff: { file: `src/module-${n}.ts`, path: file, before, after, additions: 1, deletions: 1 },
      })
    }
    case 7:
      return call("write", { filePath: file, content: `export const value = ${n}\n` }, "Wrote file successfully.")
    case 8:
      return call("apply_patch", { files: [file] }, "Success.", {
        files: [{ type: "update", relativePath: `src/module-${n}.ts`, filePath: file, before: "a\n", after: "b\n", additions: 1, deletions: 1 }],
      })
    case 9:
      return call("todowrite", { todos: todos(2, 5) }, "[]", { todos: todos(2, 5) })
    case 10: {
      const questions = [{ header: "Pick", question: `Which one, ${n}?`, options: [{ label: "This", description: "" }, { label: "That", description: "" }] }]
      return call("question", { questions }, "User has answered your questions.", { answers: [["This"]] })
    }
    case 11:
      return call("task", { description: `Explore part ${n}`, prompt: "Look around.", subagent_type: "explore" }, "Sub-agent report.")
    default:
      return call("docs_lookup", { query: `item ${n}` }, "1 result")
  }
}

const encoder = new TextEncoder()
let events: ReadableStreamDefaultController<Uint8Array> | undefined
const send = (type: string, properties: Record<string, unknown>) =>
  events?.enqueue(encoder.encode(`data: ${JSON.stringify({ directory: DIR, payload: { type, properties } })}\n\n`))

const session = { id: SID, title: "Bench", directory: DIR, time: { created: 1, updated: 1 } }
const server = fakeServer({
  ...healthyServer(DIR),
  "GET /global/event": () =>
    new Response(new ReadableStream<Uint8Array>({ start: (controller) => void (events = controller) }), {
      headers: { "Content-Type": "text/event-stream" },
    }),
  "GET /session": [session],
  "GET /session/ses_bench": session,
  "GET /session/ses_bench/message": [],
  "GET /file": [],
})

async function stream() {
  const started = Date.now()
  const user = { id: USER, sessionID: SID, role: "user", time: { created: started } }
  send("message.updated", { info: user })
  send("message.part.updated", { part: { id: "prt_00000u", sessionID: SID, messageID: USER, type: "text", text: `quick toolcalls ${calls}` } })
  send("session.status", { sessionID: SID, status: { type: "busy" } })
  const answer = { id: ANSWER, sessionID: SID, role: "assistant", parentID: USER, time: { created: started } }
  send("message.updated", { info: answer })
  for (let i = 0; i < calls; i++) {
    const call = cannedCall(i)
    const part = { id: `prt_${String(i + 1).padStart(5, "0")}`, sessionID: SID, messageID: ANSWER, type: "tool", callID: `call_${i}`, tool: call.tool }
    const start = Date.now()
    send("message.part.updated", { part: { ...part, state: { status: "pending", input: {}, raw: "" } } })
    send("message.part.updated", { part: { ...part, state: { status: "running", input: call.input, title: call.title, metadata: {}, time: { start } } } })
    send("message.part.updated", {
      part: {
        ...part,
        state: { status: "completed", input: call.input, output: call.output, title: call.title, metadata: call.metadata, time: { start, end: Date.now() } },
      },
    })
    await new Promise((resolve) => setTimeout(resolve, CALL_MS))
  }
  send("message.part.updated", {
    part: { id: "prt_99999", sessionID: SID, messageID: ANSWER, type: "text", text: `- I made ${calls} tool calls.` },
  })
  send("message.updated", { info: { ...answer, time: { created: started, completed: Date.now() } } })
  send("session.status", { sessionID: SID, status: { type: "idle" } })
  // The end is applied with the next batch of events, at most about 16 ms later.
  await new Promise((resolve) => setTimeout(resolve, 100))
  window.__turnEnded = true
}

const history = createMemoryHistory()
history.set({ value: `/${SEGMENT}/session/${SID}`, replace: true })
window.toolTurnBench = { stream }

render(
  () => <AppTree platform={fakePlatform({ fetch: (input, init) => server.fetch(String(input), init) })} serverUrl={BASE_URL} history={history} pageStyle={{ height: "100vh" }} />,
  document.getElementById("root")!,
)
document.body.dataset.ready = ""
