import { describe, expect, it } from "vitest"
import { createFerncastClient } from "./client"
import { EventStreamParser, readEventStream, retryDelay } from "./sse"

function streamOf(chunks: string[], fail?: Error): ReadableStream<Uint8Array> {
  const encoder = new TextEncoder()
  const queue = [...chunks]
  return new ReadableStream({
    pull(controller) {
      const chunk = queue.shift()
      if (chunk !== undefined) controller.enqueue(encoder.encode(chunk))
      else if (fail) controller.error(fail)
      else controller.close()
    },
  })
}

function sse(chunks: string[], fail?: Error): Response {
  return new Response(streamOf(chunks, fail), { status: 200, headers: { "Content-Type": "text/event-stream" } })
}

async function collect<T>(stream: AsyncGenerator<T>, count = Infinity): Promise<T[]> {
  const out: T[] = []
  for await (const item of stream) {
    out.push(item)
    if (out.length >= count) break
  }
  return out
}

describe("EventStreamParser", () => {
  it("frames events by empty lines across CR LF, lone CR and split chunks", () => {
    const parser = new EventStreamParser()
    const events = [
      ...parser.push('data: {"a":1}\r'),
      ...parser.push('\n\r\ndata:  {"b":\r'),
      ...parser.push("\ndata:2}\revent: x\nid: 7\nretry: 1000\n: comment\nother: y\n\n"),
    ]
    expect(events).toEqual([{ data: '{"a":1}' }, { data: '{"b":\n2}', event: "x", id: "7", retry: 1000 }])
  })

  it("passes an event without data with its id only", () => {
    const parser = new EventStreamParser()
    expect(parser.push("id: 42\n\nretry: soon\ndata\n\n")).toEqual([{ id: "42" }, { data: "" }])
  })

  it("frames the same events wherever the text is cut, CR LF halves included", () => {
    const streams = [
      "data: a\r\n\r\ndata: b\r\ndata: c\r\n\r\n",
      "data: a\r\rdata: b\r\r\r\ndata: c\n\r\n",
      "id: 1\ndata: x\n\n\n\ndata: y\r\n\n: c\r\rdata: z\r",
      "data: \u00e9\u{1F600}\r\n\r\n",
    ]
    for (const stream of streams) {
      const whole = new EventStreamParser().push(stream)
      for (let cut = 0; cut <= stream.length; cut++) {
        const parser = new EventStreamParser()
        expect([...parser.push(stream.slice(0, cut)), ...parser.push(stream.slice(cut))], `${JSON.stringify(stream)} cut at ${cut}`).toEqual(whole)
      }
      const parser = new EventStreamParser()
      expect([...stream].flatMap((char) => [...parser.push(""), ...parser.push(char)])).toEqual(whole)
    }
  })

  it("ends an event at a lone CR pair without waiting for the next text", () => {
    const parser = new EventStreamParser()
    expect(parser.push("data: 1\r\r")).toEqual([{ data: "1" }])
    expect(parser.push("\ndata: 2\n\n")).toEqual([{ data: "2" }])
  })

  it("keeps one large event whole across many small chunks", () => {
    const payload = JSON.stringify({ output: "x\u00e9".repeat(300_000) })
    const text = `data: ${payload}\r\n\r\n`
    const parser = new EventStreamParser()
    const events = []
    for (let at = 0; at < text.length; at += 16 * 1024) events.push(...parser.push(text.slice(at, at + 16 * 1024)))
    expect(events).toHaveLength(1)
    expect(events[0].data === payload).toBe(true)
  })
})

describe("readEventStream", () => {
  it("yields JSON data, skips other data, and does not reopen a stream the server ended", async () => {
    let opened = 0
    const stream = readEventStream(async () => {
      opened++
      return sse(['data: {"payload":{"type":"a"}}\n\n', "data: not json\n\n", "data: [1,\ndata: 2]\n\n"])
    })
    expect(await collect(stream)).toEqual([{ payload: { type: "a" } }, [1, 2]])
    expect(opened).toBe(1)
  })

  it("reconnects after 3, 6 and 12 seconds, then after retry: 1000 with 1, 2, 4 seconds, capped at 30", () => {
    expect([1, 2, 3].map((n) => retryDelay(n, 3000, 30000))).toEqual([3000, 6000, 12000])
    expect([1, 2, 3].map((n) => retryDelay(n, 1000, 30000))).toEqual([1000, 2000, 4000])
    expect(retryDelay(9, 3000, 30000)).toBe(30000)
  })

  it("retries failures with back-off, sends Last-Event-ID, and counts attempts without reset", async () => {
    const waits: number[] = []
    const lastIds: Array<string | null> = []
    const errors: string[] = []
    const answers: Array<() => Response> = [
      () => new Response("down", { status: 503, statusText: "Service Unavailable" }),
      () => sse(["id: e1\ndata: 1\n\n"], new Error("reset")),
      () => sse(["retry: 1000\nid: e2\n\n"], new Error("reset again")),
      () => sse(["data: 2\n\n"]),
    ]
    const stream = readEventStream<number>(
      async (headers) => {
        lastIds.push(headers.get("Last-Event-ID"))
        return answers.shift()!()
      },
      {
        sleep: async (ms) => void waits.push(ms),
        onSseError: (error) => errors.push((error as Error).message),
      },
    )
    expect(await collect(stream)).toEqual([1, 2])
    expect(errors).toEqual(["SSE failed: 503 Service Unavailable", "reset", "reset again"])
    expect(waits).toEqual([3000, 6000, 4000])
    expect(lastIds).toEqual([null, null, "e1", "e2"])
  })

  it("reports a response without body", async () => {
    const errors: string[] = []
    const stream = readEventStream(async () => new Response(null, { status: 200 }), {
      sseMaxRetryAttempts: 1,
      onSseError: (error) => errors.push((error as Error).message),
    })
    expect(await collect(stream)).toEqual([])
    expect(errors).toEqual(["No body in SSE response"])
  })

  it("ends at once when aborted", async () => {
    const controller = new AbortController()
    let signal: AbortSignal | undefined
    const stream = readEventStream(
      async (_headers, s) => {
        signal = s
        return new Response(
          new ReadableStream({
            start(c) {
              c.enqueue(new TextEncoder().encode("data: 1\n\n"))
              s.addEventListener("abort", () => c.error(new DOMException("aborted", "AbortError")))
            },
          }),
        )
      },
      { signal: controller.signal },
    )
    const first = await stream.next()
    expect(first.value).toBe(1)
    const pending = stream.next()
    controller.abort()
    expect(await pending).toEqual({ done: true, value: undefined })
    expect(signal?.aborted).toBe(true)
  })
})

describe("event-stream operations", () => {
  it("global.event opens GET /global/event through the client's fetch and headers", async () => {
    const seen: Array<{ url: string; method?: string; headers: Headers }> = []
    const client = createFerncastClient({
      baseUrl: "http://h:1",
      directory: "/d",
      fetch: async (url, init) => {
        seen.push({ url, method: init?.method, headers: new Headers(init?.headers) })
        return sse(['data: {"directory":"/d","payload":{"type":"session.status","properties":{}}}\n\n'])
      },
    })
    const { stream } = await client.global.event()
    expect(await collect(stream)).toEqual([{ directory: "/d", payload: { type: "session.status", properties: {} } }])
    expect(seen[0]?.url).toBe("http://h:1/global/event")
    expect(seen[0]?.method).toBe("GET")
    expect(seen[0]?.headers.get("x-ferncast-directory")).toBe("/d")
    expect(seen[0]?.headers.get("accept")).toBe("text/event-stream")
  })
})
