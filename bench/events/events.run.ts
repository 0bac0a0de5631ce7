// From the stand-in server through the application's event-stream reader and batching into a
// trivial consumer: events applied per second, and the delay from the server's write to the flush
// that applies it. Runs in Node with a plain fetch (the shell's HTTP plug-in and the web view are
// not on this path; in-app.run.ts measures that path). Run:
//   LARKSPAN_CLI_BIN=build/bin/larkspan-cli npx vitest run -c bench/events/vitest.config.ts
//
// The delay is measured from just before the request that makes the server publish one event, so
// it also holds that request's trip to the server (a fraction of a millisecond over loopback).

import { performance } from "node:perf_hooks"
import { afterAll, beforeAll, it } from "vitest"
import { FLUSH_INTERVAL, type QueuedEvent, startGlobalEventStream } from "../../web/src/context/global-events"
import { EventStreamParser } from "../../web/src/sdk/sse"
import { sleep, type Standin, startStandin } from "../../tests/sidecar/standin"

const PROBE_DIRECTORY = "/bench/probe"
const LOAD_DIRECTORY = "/bench/load"

let standin: Standin

beforeAll(async () => {
  standin = await startStandin({ LARKSPAN_STANDIN_BENCH: "1" })
})

afterAll(async () => {
  await standin?.dispose()
})

function emit(count: number, bytes: number, directory: string) {
  return standin.fetch(`${standin.baseUrl}/__standin/emit?count=${count}&bytes=${bytes}`, {
    method: "POST",
    headers: { "x-ferncast-directory": directory },
  })
}

function consumer(onItems: (items: QueuedEvent[], at: number) => void) {
  return startGlobalEventStream({
    url: standin.baseUrl,
    fetch: standin.fetch,
    emit: (items) => onItems(items, performance.now()),
  })
}

function percentile(sorted: number[], p: number): number {
  const index = Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1))
  return sorted[index]!
}

async function throughput(count: number, bytes: number) {
  let applied = 0
  let flushes = 0
  let first = 0
  let last = 0
  const stream = consumer((items, at) => {
    let bench = 0
    for (const item of items) if (item.payload.type === "standin.bench") bench++
    if (bench === 0) return
    if (applied === 0) first = at
    applied += bench
    flushes++
    last = at
  })
  await sleep(300)
  const started = performance.now()
  await emit(count, bytes, LOAD_DIRECTORY)
  const deadline = Date.now() + 120_000
  while (applied < count && Date.now() < deadline) await sleep(5)
  stream.stop()
  await stream.done
  const seconds = (last - started) / 1000
  return { count, bytes, applied, perSecond: applied / seconds, flushes, perFlush: applied / flushes, span: last - first }
}

async function latency(samples: number, load: number) {
  const sent = new Map<number, number>()
  const delays: number[] = []
  let probeSeq = 0
  const stream = consumer((items, at) => {
    for (const item of items) {
      if (item.directory !== PROBE_DIRECTORY) continue
      const start = sent.get(item.payload.properties.seq as number)
      if (start !== undefined) delays.push(at - start)
    }
  })
  await sleep(300)
  let loading = load > 0
  // Background load: batches of 50 events spread to reach `load` events per second.
  const background = (async () => {
    while (loading) {
      await emit(50, 200, LOAD_DIRECTORY)
      await sleep((50 / load) * 1000)
    }
  })()
  for (let i = 0; i < samples; i++) {
    // Each probe is the only event of its emit, so its seq is 0: keep one probe in flight at a time.
    sent.clear()
    const before = delays.length
    sent.set(0, performance.now())
    await emit(1, 200, PROBE_DIRECTORY)
    const deadline = Date.now() + 2_000
    while (delays.length === before && Date.now() < deadline) await sleep(1)
    probeSeq++
    await sleep(3 + Math.random() * 20)
  }
  loading = false
  await background
  stream.stop()
  await stream.done
  const sorted = [...delays].sort((a, b) => a - b)
  return { samples: probeSeq, received: delays.length, median: percentile(sorted, 50), p99: percentile(sorted, 99) }
}

/**
 * One event of `size` bytes fed to the event-stream reader in chunks of `chunk` characters, as a
 * large tool output arrives: the longest single push (the longest block of the page's main thread
 * the reader causes), all pushes together, and the parse of the finished event's JSON.
 */
function largeEvent(size: number, chunk: number) {
  const event = JSON.stringify({ type: "message.part.updated", properties: { output: "x".repeat(size) } })
  const text = `id: 1\nevent: message\ndata: ${event}\n\n`
  const parser = new EventStreamParser()
  let longest = 0
  let total = 0
  let parsed = 0
  for (let at = 0; at < text.length; at += chunk) {
    const start = performance.now()
    const events = parser.push(text.slice(at, at + chunk))
    for (const item of events) parsed += (JSON.parse(item.data!) as { properties: { output: string } }).properties.output.length
    const spent = performance.now() - start
    total += spent
    longest = Math.max(longest, spent)
  }
  if (parsed !== size) throw new Error(`the large event arrived with ${parsed} of ${size} bytes`)
  return { chunks: Math.ceil(text.length / chunk), longest, total }
}

it("event stream: one large event in small chunks", () => {
  const rows: string[] = []
  for (const size of [1 << 20, 5 << 20]) {
    // The first run warms the JIT; the figure is the median run of five by longest push.
    largeEvent(size, 16 << 10)
    const runs = Array.from({ length: 5 }, () => largeEvent(size, 16 << 10)).sort((a, b) => a.longest - b.longest)
    const mid = runs[2]!
    rows.push(
      `large event ${(size / (1 << 20)).toFixed(0)} MiB in ${mid.chunks} chunks of 16 KiB: longest push ` +
        `${mid.longest.toFixed(2)} ms (range ${runs[0]!.longest.toFixed(2)}–${runs[4]!.longest.toFixed(2)} over 5 runs), ` +
        `all pushes ${mid.total.toFixed(1)} ms`,
    )
  }
  console.log(`\n${rows.join("\n")}\n`)
})

it("event stream: throughput and delay", async () => {
  const rows: string[] = []
  for (const [count, bytes] of [
    [100_000, 64],
    [100_000, 512],
  ] as const) {
    const result = await throughput(count, bytes)
    rows.push(
      `throughput  ${count} events of ${bytes} B padding: ${Math.round(result.perSecond).toLocaleString("en")} events/s applied ` +
        `(${result.applied} applied, ${result.flushes} flushes, ${result.perFlush.toFixed(0)} per flush)`,
    )
  }
  for (const load of [0, 5_000]) {
    const result = await latency(300, load)
    rows.push(
      `delay       ${load ? `under ${load.toLocaleString("en")} events/s of other events` : "idle stream"}: ` +
        `median ${result.median.toFixed(2)} ms, p99 ${result.p99.toFixed(2)} ms ` +
        `(${result.received}/${result.samples} probes; flush interval ${FLUSH_INTERVAL} ms)`,
    )
  }
  console.log(`\n${rows.join("\n")}\n`)
})
