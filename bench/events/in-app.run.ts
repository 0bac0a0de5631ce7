// The same figures as events.run.ts, in the real application: from the stand-in server started by
// the shell, through the shell's HTTP plug-in and the web view, into the front end's event-stream
// reader and batching and the hub that applies each flush. The page does the measuring itself
// (its own clock, its own fetch through the shell), seeing each event through the page's event
// hook at the moment its flush applies it. Needs the built application, named explicitly, and a
// display (bench/run.sh events gives both):
//   LARKSPAN_BIN_DIR=build-ev/bin xvfb-run -a npx vitest run -c bench/events/vitest.config.ts
//
// As in the Node figures, the delay is measured from just before the request that makes the
// server publish one event, so it also holds that request's trip through the shell's fetch.
// The web view reads its clock to the millisecond only, so the delays are whole milliseconds.

import { afterAll, beforeAll, it } from "vitest"
import { FLUSH_INTERVAL } from "../../web/src/context/global-events"
import { launchApp, type RunningApp, waitOnPage } from "../../tests/e2e/harness"

const PROBE_DIRECTORY = "/bench/probe"
const LOAD_DIRECTORY = "/bench/load"

let app: RunningApp
let url: string

beforeAll(async () => {
  // Failing here, loudly, rather than skipping: a silent skip, or the default build folder's
  // binary, would leave figures that seem to be about the build that was asked for.
  if (!process.env.LARKSPAN_BIN_DIR)
    throw new Error("LARKSPAN_BIN_DIR is not set: name the build to measure (bench/run.sh events sets it)")
  if (!process.env.DISPLAY) throw new Error("no DISPLAY: run under xvfb-run (bench/run.sh events starts one)")
  app = await launchApp({ env: { LARKSPAN_STANDIN_BENCH: "1" } })
  url = await waitOnPage<string>(
    app,
    `const root = document.querySelector("[data-component=app]")
    return root?.dataset.connection === "open" ? root.dataset.server : null`,
  )
  // The page helpers: `emit` through the shell's fetch, and `watch`, which calls back with each
  // applied event of one directory and the time its flush applied it.
  await app.session.execute(`
    const [url] = args
    window.__bench = {
      emit(count, bytes, directory) {
        return window.__PLATFORM__.http.fetch(url + "/__standin/emit?count=" + count + "&bytes=" + bytes, {
          method: "POST",
          headers: {
            Authorization: "Basic " + btoa("ferncast:" + window.__FERNCAST__.serverPassword),
            "x-ferncast-directory": directory,
          },
        })
      },
      watch(directory, handler) {
        return window.__LARKSPAN_EVENTS__.listen((name, payload) => {
          if (name === directory && payload.type === "standin.bench") handler(payload, performance.now())
        })
      },
    }`, url)
}, 60_000)

afterAll(async () => {
  await app?.stop()
})

interface Throughput {
  applied: number
  perSecond: number
  flushes: number
}

async function throughput(count: number, bytes: number): Promise<Throughput> {
  await app.session.execute(
    `const [count, bytes, directory] = args
    const state = (window.__benchRun = { applied: 0, flushes: 0, started: 0, last: 0, done: false })
    let inFlush = false
    const stop = window.__bench.watch(directory, (_payload, at) => {
      state.applied++
      state.last = at
      if (!inFlush) {
        inFlush = true
        state.flushes++
        queueMicrotask(() => (inFlush = false))
      }
      if (state.applied >= count) {
        state.done = true
        stop()
      }
    })
    state.started = performance.now()
    void window.__bench.emit(count, bytes, directory)`,
    count,
    bytes,
    LOAD_DIRECTORY,
  )
  const deadline = Date.now() + 180_000
  let state = { applied: 0, flushes: 0, started: 0, last: 0, done: false }
  while (Date.now() < deadline) {
    state = await app.session.execute("return window.__benchRun")
    if (state.done) break
    await new Promise((r) => setTimeout(r, 200))
  }
  return { applied: state.applied, perSecond: state.applied / ((state.last - state.started) / 1000), flushes: state.flushes }
}

interface Delay {
  samples: number
  received: number
  median: number
  p99: number
}

async function latency(samples: number, load: number): Promise<Delay> {
  await app.session.execute(
    `const [samples, load, probeDirectory, loadDirectory] = args
    const state = (window.__benchRun = { delays: [], samples: 0, done: false })
    const sleep = (ms) => new Promise((r) => setTimeout(r, ms))
    let sent = 0
    let seen = null
    const stop = window.__bench.watch(probeDirectory, (_payload, at) => {
      if (seen === null) seen = at
    })
    void (async () => {
      await sleep(300)
      let loading = load > 0
      // Background load: batches of 50 events spread to reach "load" events per second.
      const background = (async () => {
        while (loading) {
          await window.__bench.emit(50, 200, loadDirectory)
          await sleep((50 / load) * 1000)
        }
      })()
      for (let i = 0; i < samples; i++) {
        // One probe in flight at a time.
        seen = null
        sent = performance.now()
        await window.__bench.emit(1, 200, probeDirectory)
        const deadline = performance.now() + 2000
        while (seen === null && performance.now() < deadline) await sleep(1)
        if (seen !== null) state.delays.push(seen - sent)
        state.samples++
        await sleep(3 + Math.random() * 20)
      }
      loading = false
      await background
      stop()
      state.done = true
    })()`,
    samples,
    load,
    PROBE_DIRECTORY,
    LOAD_DIRECTORY,
  )
  let state = { delays: [] as number[], samples: 0, done: false }
  const deadline = Date.now() + 300_000
  while (Date.now() < deadline) {
    state = await app.session.execute("return window.__benchRun")
    if (state.done) break
    await new Promise((r) => setTimeout(r, 500))
  }
  const sorted = [...state.delays].sort((a, b) => a - b)
  const percentile = (p: number) =>
    sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1))] ?? Number.NaN
  return { samples: state.samples, received: sorted.length, median: percentile(50), p99: percentile(99) }
}

interface LargeEvent {
  arrivedAfter: number
  longest: number
  idleLongest: number
}

/**
 * One event of `bytes` bytes of padding through the whole path (the shell delivers it in chunks of
 * its own size). A timer loop in the page measures the longest gap between its turns while the event
 * arrives, beside the longest gap in the idle second before: the longest block of the main thread.
 */
async function largeEvent(bytes: number): Promise<LargeEvent> {
  await app.session.execute(
    `const [bytes, directory] = args
    const state = (window.__benchRun = { done: false, longest: 0, idleLongest: 0, arrivedAfter: 0 })
    let phase = "idle"
    let last = performance.now()
    const tick = () => {
      const now = performance.now()
      if (phase === "idle") state.idleLongest = Math.max(state.idleLongest, now - last)
      else state.longest = Math.max(state.longest, now - last)
      last = now
      if (phase !== "done") setTimeout(tick, 0)
    }
    setTimeout(tick, 0)
    void (async () => {
      await new Promise((r) => setTimeout(r, 1000))
      phase = "load"
      const started = performance.now()
      const arrived = new Promise((resolve) => {
        const stop = window.__bench.watch(directory, (payload, at) => {
          if (payload.properties.pad.length !== bytes) return
          stop()
          resolve(at)
        })
      })
      void window.__bench.emit(1, bytes, directory)
      state.arrivedAfter = (await arrived) - started
      // The block that applies the event may come just after the hook saw it.
      await new Promise((r) => setTimeout(r, 300))
      phase = "done"
      state.done = true
    })()`,
    bytes,
    LOAD_DIRECTORY,
  )
  const deadline = Date.now() + 120_000
  let state = { done: false, longest: 0, idleLongest: 0, arrivedAfter: 0 }
  while (Date.now() < deadline) {
    state = await app.session.execute("return window.__benchRun")
    if (state.done) break
    await new Promise((r) => setTimeout(r, 200))
  }
  if (!state.done) throw new Error(`the ${bytes}-byte event did not arrive within 120 s`)
  return state
}

it("event stream in the application: one large event", async () => {
  const rows: string[] = []
  const runs: LargeEvent[] = []
  for (let i = 0; i < 5; i++) runs.push(await largeEvent(5 << 20))
  runs.sort((a, b) => a.longest - b.longest)
  const median = runs[2]!
  rows.push(
    `in app: one 5 MiB event: longest main-thread block ${median.longest.toFixed(0)} ms ` +
      `(range ${runs[0]!.longest.toFixed(0)}–${runs[4]!.longest.toFixed(0)} over 5 runs; idle ${median.idleLongest.toFixed(0)} ms), ` +
      `applied after ${median.arrivedAfter.toFixed(0)} ms`,
  )
  console.log(`\n${rows.join("\n")}\n`)
})

it("event stream in the application: throughput and delay", async () => {
  const rows: string[] = []
  for (const [count, bytes] of [
    [100_000, 64],
    [100_000, 512],
  ] as const) {
    const result = await throughput(count, bytes)
    rows.push(
      `in app: throughput  ${count} events of ${bytes} B padding: ${Math.round(result.perSecond).toLocaleString("en")} events/s applied ` +
        `(${result.applied} applied, ${result.flushes} flushes, ${(result.applied / result.flushes).toFixed(0)} per flush)`,
    )
  }
  for (const load of [0, 5_000]) {
    const result = await latency(300, load)
    rows.push(
      `in app: delay       ${load ? `under ${load.toLocaleString("en")} events/s of other events` : "idle stream"}: ` +
        `median ${result.median.toFixed(2)} ms, p99 ${result.p99.toFixed(2)} ms ` +
        `(${result.received}/${result.samples} probes; flush interval ${FLUSH_INTERVAL} ms)`,
    )
  }
  console.log(`\n${rows.join("\n")}\n`)
})
