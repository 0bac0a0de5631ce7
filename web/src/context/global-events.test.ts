import { afterEach, describe, expect, it, vi } from "vitest"
import { createEventBatcher, type QueuedEvent, startGlobalEventStream } from "./global-events"

afterEach(() => {
  vi.useRealTimers()
})

const part = (messageID: string, id: string, text: string): QueuedEvent => ({
  directory: "/p",
  payload: { type: "message.part.updated", properties: { part: { messageID, id, text } } },
})
const status = (directory: string, sessionID: string, type: string): QueuedEvent => ({
  directory,
  payload: { type: "session.status", properties: { sessionID, status: { type } } },
})
const other = (type: string): QueuedEvent => ({ directory: "/p", payload: { type, properties: {} } })

describe("event batching", () => {
  it("keeps only the newest of a coalesced kind, at its own position", () => {
    vi.useFakeTimers()
    const flushes: QueuedEvent[][] = []
    const batcher = createEventBatcher({ emit: (items) => flushes.push(items), now: () => Date.now() })
    const a1 = part("m1", "p1", "A1")
    const a2 = part("m1", "p1", "A2")
    const b = part("m1", "p2", "B")
    const busy = status("/p", "s1", "busy")
    const idle = status("/p", "s1", "idle")
    const elsewhere = status("/q", "s1", "busy")
    for (const item of [a1, other("session.updated"), busy, b, a2, elsewhere, idle]) batcher.push(item)
    expect(flushes).toEqual([])
    vi.advanceTimersByTime(16)
    expect(flushes).toEqual([[other("session.updated"), b, a2, elsewhere, idle]])
  })

  it("flushes at most once every 16 ms, counting from the last flush", () => {
    vi.useFakeTimers()
    const at: number[] = []
    const start = Date.now()
    const batcher = createEventBatcher({ emit: () => at.push(Date.now() - start), now: () => Date.now() })
    batcher.push(other("a"))
    vi.advanceTimersByTime(0)
    vi.advanceTimersByTime(10)
    batcher.push(other("b"))
    batcher.push(other("c"))
    vi.advanceTimersByTime(6)
    vi.advanceTimersByTime(40)
    batcher.push(other("d"))
    vi.advanceTimersByTime(1)
    batcher.push(other("e"))
    vi.advanceTimersByTime(16)
    expect(at).toEqual([0, 16, 56, 72])
  })

  it("forgets the coalescing keys at a flush", () => {
    const flushes: QueuedEvent[][] = []
    const batcher = createEventBatcher({ emit: (items) => flushes.push(items) })
    batcher.push(part("m", "p", "1"))
    batcher.flush()
    batcher.push(part("m", "p", "2"))
    batcher.flush()
    batcher.dispose()
    expect(flushes.map((items) => items.length)).toEqual([1, 1])
  })
})

describe("startGlobalEventStream", () => {
  function sse(text: string): Response {
    return new Response(text, { status: 200, headers: { "Content-Type": "text/event-stream" } })
  }

  it("hands out items by directory, skips data that is no item, and reports reconnections", async () => {
    vi.useFakeTimers()
    const answers = [
      'id: 1\ndata: {"directory":"/p","payload":{"type":"session.updated","properties":{}}}\n\n' +
        'data: {"payload":{"type":"global.disposed","properties":{}}}\n\n' +
        "data: [1, 2]\n\ndata: 42\n\ndata: {\"no\":\"payload\"}\n\n",
      'id: 2\ndata: {"directory":"/q","payload":{"type":"todo.updated","properties":{}}}\n\n',
    ]
    const requests: Array<string | null> = []
    const emitted: Array<[string, string]> = []
    let reconnects = 0
    const stream = startGlobalEventStream({
      url: "http://h:1/",
      fetch: async (url, init) => {
        expect(url).toBe("http://h:1/global/event")
        requests.push(new Headers(init?.headers).get("Last-Event-ID"))
        const text = answers.shift()
        if (text !== undefined) return sse(text)
        return new Promise<Response>((_resolve, reject) => init?.signal?.addEventListener("abort", () => reject(init.signal!.reason)))
      },
      emit: (items) => items.forEach((item) => emitted.push([item.directory, item.payload.type])),
      onReconnect: () => reconnects++,
    })
    await vi.advanceTimersByTimeAsync(3_000 + 3_000 + 100)
    expect(emitted).toEqual([
      ["/p", "session.updated"],
      ["global", "global.disposed"],
      ["/q", "todo.updated"],
    ])
    expect(requests).toEqual([null, "1", "2"])
    expect(reconnects).toBe(1)
    stream.stop()
    await stream.done
  })

  it("flushes what is queued when stopped", async () => {
    const emitted: string[] = []
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(new TextEncoder().encode('data: {"payload":{"type":"x","properties":{}}}\n\n'))
      },
    })
    const stream = startGlobalEventStream({
      url: "http://h:1",
      fetch: async () => new Response(body, { status: 200 }),
      now: () => 0,
      emit: (items) => items.forEach((item) => emitted.push(item.payload.type)),
    })
    await new Promise((resolve) => setTimeout(resolve, 5))
    expect(emitted).toEqual([])
    stream.stop()
    expect(emitted).toEqual(["x"])
    await stream.done
  })
})
