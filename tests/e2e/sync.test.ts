// The front end's copy of the server state in the real application: a scripted turn reaches the
// directory store in order, and after the agent server is restarted in the middle of a turn the
// store converges on what the new server holds (the session idle, every part present).

import { type ChildProcess, spawn } from "node:child_process"
import { mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import type { DirectoryStore } from "../../web/src/context/global-sync/types"
import type { MessageWithParts } from "../../web/src/sdk"
import { appDataDir, binDir, findProcess, launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
import { type PageServer, pageRequest as requestFromPage, startPrompt as sendPrompt } from "./page-server"

/** The router's root, which carries the event stream's state for tools. */
const placeholder = "document.querySelector('[data-component=app]')"

let app: RunningApp
let url: string
let password: string
let directory: string
let replacement: ChildProcess | undefined

function connection(): Promise<{ url: string; password: string; reconnected: number }> {
  return waitOnPage(
    app,
    `const main = ${placeholder}
    if (main?.dataset.connection !== "open") return null
    return {
      url: main.dataset.server,
      password: window.__FERNCAST__.serverPassword,
      reconnected: Number(main.dataset.reconnected),
    }`,
  )
}

const server = (): PageServer => ({ url, password, directory })
/** Calls the agent server from the page through the shell's fetch; answers the JSON body. */
const pageRequest = <T>(method: string, path: string, body?: unknown) => requestFromPage<T>(app, server(), method, path, body)
/** Sends a prompt without waiting for its turn to end. */
const startPrompt = (sessionID: string, text: string) => sendPrompt(app, server(), sessionID, text)

function storeOf(): Promise<DirectoryStore> {
  return app.session.execute<DirectoryStore>("return window.__LARKSPAN_SYNC__.directory(args[0])", directory)
}

/** The session's messages as the store holds them, in the server's form. */
function heldMessages(store: DirectoryStore, sessionID: string): MessageWithParts[] {
  return (store.message[sessionID] ?? []).map((info) => ({ info, parts: store.part[info.id] ?? [] }))
}

/** JSON text with the keys of every object sorted, so that equal values give equal text. */
function canonical(value: unknown): string {
  return JSON.stringify(value, (_key, inner: unknown) =>
    typeof inner === "object" && inner !== null && !Array.isArray(inner)
      ? Object.fromEntries(Object.entries(inner).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)))
      : inner,
  )
}

/** Waits until the store holds exactly what the server answers for the session, and it is not busy. */
async function converged(sessionID: string, timeoutMs: number): Promise<DirectoryStore> {
  const deadline = Date.now() + timeoutMs
  let detail = ""
  while (Date.now() < deadline) {
    const [store, server] = await Promise.all([storeOf(), pageRequest<MessageWithParts[]>("GET", `/session/${sessionID}/message`)])
    const status = store.session_status[sessionID]?.type ?? "idle"
    const same = canonical(heldMessages(store, sessionID)) === canonical(server)
    if (status === "idle" && same) return store
    detail = `status ${status}; store ${canonical(heldMessages(store, sessionID)).length} chars, server ${canonical(server).length}`
    await new Promise((resolve) => setTimeout(resolve, 200))
  }
  throw new Error(`the store did not converge: ${detail}`)
}

beforeAll(async () => {
  app = await launchApp({ env: { LARKSPAN_STANDIN_CHUNK_MS: "5" } })
  ;({ url, password } = await connection())
  directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-sync-")))
  await app.session.execute("window.__LARKSPAN_SYNC__.watch(args[0])", directory)
  await waitOnPage(app, `return window.__LARKSPAN_SYNC__.directory(args[0]).status === "complete"`, 20_000, directory)
}, 60_000)

afterAll(async () => {
  replacement?.kill("SIGKILL")
  await app?.stop()
  if (directory) rmSync(directory, { recursive: true, force: true })
})

describe("global and directory sync in the application", () => {
  it("a scripted turn reaches the directory store in order", async () => {
    const session = await pageRequest<{ id: string }>("POST", "/session", {})
    await waitOnPage(
      app,
      `return window.__LARKSPAN_SYNC__.directory(args[0]).session.some((item) => item.id === args[1])`,
      10_000,
      directory,
      session.id,
    )

    // The page samples the store while the turn streams.
    await app.session.execute(
      `const [directory, id] = args
      window.__e2eTrace = []
      window.__e2eTimer = setInterval(() => {
        const store = window.__LARKSPAN_SYNC__.directory(directory)
        const messages = store.message[id] ?? []
        window.__e2eTrace.push({
          status: store.session_status[id]?.type ?? "idle",
          messages: messages.map((message) => message.id),
          parts: messages.map((message) => (store.part[message.id] ?? []).map((part) => part.id)),
        })
      }, 20)`,
      directory,
      session.id,
    )
    await pageRequest("POST", `/session/${session.id}/message`, { parts: [{ type: "text", text: "Please look around" }] })
    const store = await converged(session.id, 20_000)
    const trace = await app.session.execute<Array<{ status: string; messages: string[]; parts: string[][] }>>(
      "clearInterval(window.__e2eTimer); return window.__e2eTrace",
    )

    const held = heldMessages(store, session.id)
    expect(held.map((message) => message.info.role)).toEqual(["user", "assistant"])
    const types = held[1]!.parts.map((part) => part.type)
    expect(types).toContain("reasoning")
    expect(types).toContain("tool")
    expect(types).toContain("text")
    for (const part of held[1]!.parts) if (part.type === "tool") expect(part.state.status).toBe("completed")

    // Seen while streaming: busy before idle; messages and parts only ever added, each list sorted.
    const busy = trace.findIndex((sample) => sample.status === "busy")
    expect(busy).toBeGreaterThanOrEqual(0)
    expect(trace.slice(busy).some((sample) => sample.status === "idle")).toBe(true)
    const sorted = (ids: string[]) => ids.every((id, index) => index === 0 || ids[index - 1]! < id)
    let before: string[] = []
    for (const sample of trace) {
      expect(sorted(sample.messages)).toBe(true)
      for (const ids of sample.parts) expect(sorted(ids)).toBe(true)
      const all = sample.parts.flat()
      expect(before.every((id) => all.includes(id))).toBe(true)
      before = all
    }
    expect(new Set(trace.map((sample) => sample.parts.flat().length)).size).toBeGreaterThan(2)
    await screenshot(app, "sync-turn")
  }, 60_000)

  it("converges after the agent server is restarted in the middle of a turn", async () => {
    const before = await connection()
    const session = await pageRequest<{ id: string }>("POST", "/session", {})
    await startPrompt(session.id, "Please look around")
    await waitOnPage(
      app,
      `const store = window.__LARKSPAN_SYNC__.directory(args[0])
      const messages = store.message[args[1]] ?? []
      const parts = messages.reduce((sum, message) => sum + (store.part[message.id]?.length ?? 0), 0)
      return store.session_status[args[1]]?.type === "busy" && parts >= 4`,
      20_000,
      directory,
      session.id,
    )

    const server = findProcess("larkspan-cli", app.home)
    expect(server).toBeDefined()
    process.kill(server!, "SIGKILL")
    await waitOnPage(app, `return ${placeholder}.dataset.connection === "reconnecting"`, 10_000)
    replacement = spawn(join(binDir, "larkspan-cli"), ["serve", "--hostname", "127.0.0.1", "--port", new URL(url).port], {
      env: {
        ...app.env,
        FERNCAST_SERVER_USERNAME: "ferncast",
        FERNCAST_SERVER_PASSWORD: password,
        XDG_STATE_HOME: appDataDir(app.home),
      },
      stdio: "ignore",
    })
    await waitOnPage(
      app,
      `const main = ${placeholder}
      return main.dataset.connection === "open" && Number(main.dataset.reconnected) > args[0]`,
      45_000,
      before.reconnected,
    )

    const store = await converged(session.id, 30_000)
    // Idle either way: no entry (the restarted server's answer) or an idle one (the turn ended
    // just before the kill); never the busy status the killed server left behind.
    expect(store.session_status[session.id]?.type ?? "idle").toBe("idle")
    expect(heldMessages(store, session.id).length).toBeGreaterThanOrEqual(2)
    await waitOnPage(
      app,
      `const store = window.__LARKSPAN_SYNC__.directory(args[0])
      return store.session.some((item) => item.id === args[1]) && (store.session_status[args[1]]?.type ?? "idle") === "idle"`,
      5_000,
      directory,
      session.id,
    )
    await screenshot(app, "sync-after-restart")
  }, 120_000)
})
