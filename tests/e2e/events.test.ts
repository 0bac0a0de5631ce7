// The server's event stream in the real application: the one "/global/event" stream is opened
// through the shell's fetch, comes back after the agent server restarts (and says so), and loses
// no event when the server cuts it and replays the rest from the last event id.

import { type ChildProcess, spawn } from "node:child_process"
import { mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { describe, expect, it } from "vitest"
import { coalesceKey, GLOBAL_EVENT_NAME, type QueuedEvent } from "../../web/src/context/global-events"
import { appDataDir, binDir, findProcess, isAlive, launchApp, type RunningApp, waitOnPage } from "./harness"
import { serverCall } from "./page-server"

/** The router's root, which carries the event stream's state for tools. */
const appRoot = "document.querySelector('[data-component=app]')"

interface Connected {
  url: string
  password: string
  connection: string
  reconnected: number
}

/** Waits until the interface's event stream is open, and answers the server it belongs to. */
function whenOpen(app: RunningApp, timeoutMs = 20_000): Promise<Connected> {
  return waitOnPage<Connected>(
    app,
    `const main = ${appRoot}
    if (main?.dataset.connection !== "open") return null
    return {
      url: main.dataset.server,
      password: window.__FERNCAST__.serverPassword,
      connection: main.dataset.connection,
      reconnected: Number(main.dataset.reconnected),
    }`,
    timeoutMs,
  )
}

/** Starts keeping every event the page applies, as [hub name, payload], in `window.__e2eApplied`. */
async function recordApplied(app: RunningApp): Promise<void> {
  await app.session.execute(`
    window.__e2eApplied = []
    window.__LARKSPAN_EVENTS__.listen((name, payload) => window.__e2eApplied.push([name, payload]))`)
}

type Item = [name: string, payload: { type: string; properties: Record<string, unknown> }]

/** JSON text with the keys of every object sorted, so that equal values give equal text. */
function canonical(value: unknown): string {
  return JSON.stringify(value, (_key, inner: unknown) =>
    typeof inner === "object" && inner !== null && !Array.isArray(inner)
      ? Object.fromEntries(Object.entries(inner).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)))
      : inner,
  )
}

interface ServerRecorder {
  /** Settles once the first connection is open: events published from then on are recorded. */
  connected: Promise<void>
  /** Ends the recording once it holds an item for which `until` holds, and answers it. */
  stop(until: (item: Item) => boolean): Promise<Item[]>
  abort(): void
}

/**
 * Records every event the server publishes from now on, in order, on a connection of its own:
 * each time the server cuts the stream it is reopened at once from the last event id.
 */
function recordServerEvents(url: string, password: string): ServerRecorder {
  const items: Item[] = []
  const authorization = "Basic " + Buffer.from(`ferncast:${password}`).toString("base64")
  const controller = new AbortController()
  let lastId: string | undefined
  let opened!: () => void
  const connected = new Promise<void>((resolve) => (opened = resolve))
  const reading = (async () => {
    while (!controller.signal.aborted) {
      const headers: Record<string, string> = { Authorization: authorization }
      if (lastId !== undefined) headers["Last-Event-ID"] = lastId
      try {
        const response = await fetch(`${url}/global/event`, { headers, signal: controller.signal })
        opened()
        const reader = response.body!.getReader()
        const decoder = new TextDecoder()
        let text = ""
        for (;;) {
          const { done, value } = await reader.read()
          if (done) break
          text += decoder.decode(value, { stream: true })
          let end: number
          while ((end = text.indexOf("\n\n")) !== -1) {
            const frame = text.slice(0, end)
            text = text.slice(end + 2)
            const id = /^id: (.*)$/m.exec(frame)?.[1]
            const data = /^data: (.*)$/m.exec(frame)?.[1]
            if (id === undefined || data === undefined) continue
            lastId = id
            const item = JSON.parse(data) as { directory?: string; payload: Item[1] }
            items.push([item.directory ?? GLOBAL_EVENT_NAME, item.payload])
          }
        }
      } catch (error) {
        // A cut mid-chunk fails the read; the next connection resumes from the last id.
        if (controller.signal.aborted) return
        if (!(error instanceof TypeError)) throw error
      }
    }
  })().catch((error) => {
    failure = error
  })
  let failure: unknown
  return {
    connected,
    async stop(until) {
      const deadline = Date.now() + 20_000
      while (!items.some(until) && failure === undefined && Date.now() < deadline) {
        await new Promise((r) => setTimeout(r, 50))
      }
      controller.abort()
      await reading
      if (failure !== undefined) throw failure
      return items
    },
    abort: () => controller.abort(),
  }
}

describe("the event stream in the application", () => {
  it("comes back and reports the reconnection when the agent server is restarted", async () => {
    const app = await launchApp()
    let replacement: ChildProcess | undefined
    try {
      const before = await whenOpen(app)
      expect(before.reconnected).toBe(0)
      const port = new URL(before.url).port
      const server = findProcess("larkspan-cli", app.home)
      expect(server).toBeDefined()

      process.kill(server!, "SIGKILL")
      await waitOnPage(app, `return ${appRoot}.dataset.connection === "reconnecting"`, 10_000)
      expect(isAlive(server!)).toBe(false)

      replacement = spawn(join(binDir, "larkspan-cli"), ["serve", "--hostname", "127.0.0.1", "--port", port], {
        env: {
          ...app.env,
          FERNCAST_SERVER_USERNAME: "ferncast",
          FERNCAST_SERVER_PASSWORD: before.password,
          XDG_STATE_HOME: appDataDir(app.home),
        },
        stdio: "ignore",
      })
      const after = await waitOnPage<Connected>(
        app,
        `const main = ${appRoot}
        return main.dataset.connection === "open" && Number(main.dataset.reconnected) > args[0]
          ? { reconnected: Number(main.dataset.reconnected) } : null`,
        45_000,
        before.reconnected,
      )
      expect(after.reconnected).toBeGreaterThan(before.reconnected)

      // The reopened stream carries the new server's events.
      await recordApplied(app)
      const directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-events-")))
      try {
        const session = await serverCall<{ id: string }>(app, "POST", `/session`, directory, {})
        const created = await waitOnPage<Item>(
          app,
          `return window.__e2eApplied.find(([, payload]) =>
            payload.type === "session.created" && payload.properties.info?.id === args[0]) ?? null`,
          10_000,
          session.id,
        )
        expect(created[0]).toBe(directory)
      } finally {
        rmSync(directory, { recursive: true, force: true })
      }
    } finally {
      replacement?.kill("SIGKILL")
      await app.stop()
    }
  }, 120_000)

  it("applies every event of a turn once when the server cuts the stream and replays", async () => {
    // Every cut costs the page a 3 s back-off before it reconnects: a few cuts are enough.
    const dropAfter = 12
    const app = await launchApp({
      env: { LARKSPAN_STANDIN_DROP_EVENTS_AFTER: String(dropAfter), LARKSPAN_STANDIN_CHUNK_MS: "1" },
    })
    const directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-events-")))
    let recorder: ServerRecorder | undefined
    try {
      const { url, password } = await whenOpen(app)
      await recordApplied(app)
      recorder = recordServerEvents(url, password)
      await recorder.connected
      const session = await serverCall<{ id: string }>(app, "POST", `/session`, directory, {})
      await serverCall(app, "POST", `/session/${session.id}/message`, directory, {
        parts: [{ type: "text", text: "quick hello" }],
      })
      const idle = ([, payload]: Item) => payload.type === "session.idle" && payload.properties.sessionID === session.id
      await waitOnPage(
        app,
        `return window.__e2eApplied.some(([, payload]) =>
          payload.type === "session.idle" && payload.properties.sessionID === args[0])`,
        100_000,
        session.id,
      )
      const applied = (await app.session.execute<Item[]>("return window.__e2eApplied")).filter(
        ([name]) => name === directory,
      )
      const sent = (await recorder.stop(idle)).filter(([name]) => name === directory)
      expect(sent.length).toBeGreaterThan(dropAfter)
      const reconnected = await app.session.execute<number>(`return Number(${appRoot}.dataset.reconnected)`)
      expect(reconnected).toBeGreaterThan(0)

      // Events that nothing supersedes arrive exactly once each, in the server's order.
      const keyOf = ([directory, payload]: Item) => coalesceKey({ directory, payload } as QueuedEvent)
      const plain = (items: Item[]) => items.filter((item) => keyOf(item) === undefined)
      expect(plain(applied)).toEqual(plain(sent))
      // Superseded updates may be skipped, never repeated or reordered, and the last one always arrives.
      const keyed = (items: Item[]) => {
        const byKey = new Map<string, string[]>()
        for (const item of items) {
          const key = keyOf(item)
          if (key !== undefined) byKey.set(key, [...(byKey.get(key) ?? []), canonical(item[1])])
        }
        return byKey
      }
      const sentByKey = keyed(sent)
      const appliedByKey = keyed(applied)
      expect([...appliedByKey.keys()].sort()).toEqual([...sentByKey.keys()].sort())
      for (const [key, values] of appliedByKey) {
        const all = sentByKey.get(key)!
        expect(values.at(-1)).toBe(all.at(-1))
        let from = 0
        for (const value of values) {
          const index = all.indexOf(value, from)
          expect(index, `${key}: ${value}`).toBeGreaterThanOrEqual(from)
          from = index + 1
        }
      }
    } finally {
      recorder?.abort()
      await app.stop()
      rmSync(directory, { recursive: true, force: true })
    }
  }, 150_000)
})
