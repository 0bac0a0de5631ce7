// End to end: the application's event-stream consumer (reader, back-off, batching) against the
// real stand-in server: a restarted server and connections cut in the middle of a stream.

import { afterEach, describe, expect, it } from "vitest"
import { type QueuedEvent, startGlobalEventStream } from "../../web/src/context/global-events"
import { sleep, type Standin, startStandin } from "./standin"

let standin: Standin | undefined
let stream: { stop(): void; done: Promise<void> } | undefined

afterEach(async () => {
  stream?.stop()
  await stream?.done
  stream = undefined
  await standin?.dispose()
  standin = undefined
})

async function until(check: () => boolean, timeoutMs: number, what: string) {
  const deadline = Date.now() + timeoutMs
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`)
    await sleep(20)
  }
}

function consume(server: Standin) {
  const items: QueuedEvent[] = []
  const state = { reconnects: 0, flushes: 0 }
  stream = startGlobalEventStream({
    url: server.baseUrl,
    fetch: server.fetch,
    emit: (batch) => {
      state.flushes++
      items.push(...batch)
    },
    onReconnect: () => state.reconnects++,
  })
  return { items, state }
}

const emit = (server: Standin, count: number) =>
  server.fetch(`${server.baseUrl}/__standin/emit?count=${count}&bytes=16`, { method: "POST" }).then((response) => {
    if (!response.ok) throw new Error(`emit failed: ${response.status}`)
  })

const seqs = (items: QueuedEvent[]) =>
  items.filter((item) => item.payload.type === "standin.bench").map((item) => item.payload.properties.seq as number)

describe("the event stream against larkspan-cli", () => {
  it("comes back after the server restarts and signals the reconnection", async () => {
    standin = await startStandin({ LARKSPAN_STANDIN_BENCH: "1" })
    const { items, state } = consume(standin)
    await sleep(200)
    await emit(standin, 3)
    await until(() => seqs(items).length === 3, 5_000, "the first events")
    expect(state.reconnects).toBe(0)

    await standin.stop()
    await standin.start()
    await until(() => state.reconnects === 1, 15_000, "the reconnection")
    // The new process does not know the last event id: it asks for a full reload.
    await until(() => items.some((item) => item.payload.type === "global.disposed"), 5_000, "global.disposed")
    await emit(standin, 2)
    await until(() => seqs(items).length === 5, 5_000, "events after the restart")
    expect(seqs(items)).toEqual([0, 1, 2, 0, 1])
  })

  it("loses no event when the connection is cut mid-stream and the server replays", async () => {
    standin = await startStandin({ LARKSPAN_STANDIN_BENCH: "1", LARKSPAN_STANDIN_DROP_EVENTS_AFTER: "150" })
    const { items, state } = consume(standin)
    await sleep(200)
    await emit(standin, 400)
    await until(() => seqs(items).length >= 400, 25_000, "all 400 events")
    await sleep(100)
    expect(seqs(items)).toEqual(Array.from({ length: 400 }, (_, index) => index))
    expect(state.reconnects).toBeGreaterThanOrEqual(2)
    expect(items.some((item) => item.payload.type === "global.disposed")).toBe(false)
  })

  it("carries one event of several megabytes whole (the benchmark's large event)", async () => {
    standin = await startStandin({ LARKSPAN_STANDIN_BENCH: "1" })
    const { items } = consume(standin)
    await sleep(200)
    const bytes = 5 << 20
    const response = await standin.fetch(`${standin.baseUrl}/__standin/emit?count=1&bytes=${bytes}`, { method: "POST" })
    expect(response.ok).toBe(true)
    await until(() => seqs(items).length === 1, 20_000, "the large event")
    const event = items.find((item) => item.payload.type === "standin.bench")!
    expect((event.payload.properties.pad as string).length).toBe(bytes)
  })
})
