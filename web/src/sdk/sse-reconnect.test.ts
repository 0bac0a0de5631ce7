import { afterEach, describe, expect, it, vi } from "vitest"
import { readEventStream } from "./sse"

afterEach(() => {
  vi.useRealTimers()
})

function sse(chunks: string[], fail?: Error): Response {
  const encoder = new TextEncoder()
  const queue = [...chunks]
  const body = new ReadableStream<Uint8Array>({
    pull(controller) {
      const chunk = queue.shift()
      if (chunk !== undefined) controller.enqueue(encoder.encode(chunk))
      else if (fail) controller.error(fail)
      else controller.close()
    },
  })
  return new Response(body, { status: 200, headers: { "Content-Type": "text/event-stream" } })
}

const down = () => new Response("down", { status: 503, statusText: "Service Unavailable" })

/**
 * Runs a stream whose connections answer in turn from `answers` (the last one repeats), under
 * fake timers, and records when each connection was opened relative to the previous one's end.
 */
async function run(answers: Array<() => Response>, connections: number, options: Parameters<typeof readEventStream>[1] = {}) {
  vi.useFakeTimers()
  const controller = new AbortController()
  const opened: number[] = []
  const lastIds: Array<string | null> = []
  const opens: boolean[] = []
  const items: unknown[] = []
  let index = 0
  const stream = readEventStream(
    async (headers) => {
      opened.push(Date.now())
      lastIds.push(headers.get("Last-Event-ID"))
      if (opened.length >= connections) controller.abort()
      return answers[Math.min(index++, answers.length - 1)]!()
    },
    { ...options, signal: controller.signal, onSseOpen: ({ reconnect }) => opens.push(reconnect) },
  )
  const reading = (async () => {
    for await (const item of stream) items.push(item)
  })()
  await vi.runAllTimersAsync()
  await reading
  const waits = opened.slice(1).map((time, i) => time - opened[i]!)
  return { waits, lastIds, opens, items }
}

describe("readEventStream reconnection", () => {
  it("waits 3, 6, 12 ... seconds between failures, never more than 30", async () => {
    const { waits } = await run([down], 8)
    expect(waits).toEqual([3000, 6000, 12000, 24000, 30000, 30000, 30000])
  })

  it("takes the server's retry: field as the base delay", async () => {
    const { waits } = await run([() => sse(["retry: 1000\n\n"], new Error("reset")), down], 4)
    expect(waits).toEqual([1000, 2000, 4000])
  })

  it("starts the back-off again after a connection that delivered events, when asked", async () => {
    const answers = [down, down, () => sse(["id: 7\ndata: 1\n\n"], new Error("reset")), down]
    const kept = await run(answers, 5)
    expect(kept.waits).toEqual([3000, 6000, 12000, 24000])
    const reset = await run(answers, 5, { resetBackoffOnEvents: true })
    expect(reset.waits).toEqual([3000, 6000, 3000, 6000])
    expect(reset.lastIds).toEqual([null, null, null, "7", "7"])
  })

  it("reopens a stream that the server ended, when asked, and tells reconnections apart", async () => {
    const answers = [() => sse(["id: a\ndata: 1\n\n"]), () => sse(["id: b\ndata: 2\n\n"])]
    const ended = await run(answers, 3)
    expect(ended.items).toEqual([1])
    expect(ended.opens).toEqual([false])

    const reopened = await run(answers, 3, { reopenOnEnd: true, resetBackoffOnEvents: true })
    expect(reopened.items).toEqual([1, 2, 2])
    expect(reopened.waits).toEqual([3000, 3000])
    expect(reopened.lastIds).toEqual([null, "a", "b"])
    expect(reopened.opens).toEqual([false, true, true])
  })

  it("counts a first connection after failures as a reconnection", async () => {
    const { opens } = await run([down, () => sse([": connected\n\n"])], 2)
    expect(opens).toEqual([true])
  })
})
