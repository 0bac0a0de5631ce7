// What both halves of the terminal benchmark (Chromium and the application's web view) do in a
// page, written once as function bodies that take `args`, as the web driver runs scripts; and the
// measurement of one flood around them.
import { loadavg } from "node:os"

/** Runs a function body with `args` in the page and answers its result. */
export type PageRun = <T>(body: string, ...args: unknown[]) => Promise<T>

export const BYTES = Number(process.env.LARKSPAN_TERMINAL_BENCH_BYTES ?? 50_000_000)
/** The bare page's write size: the pieces the panel hands its emulator. */
export const CHUNK = 16 * 1024
export const PANEL_ROWS = "#terminal-panel [data-component=terminal] .xterm-rows > div"
export const PANEL_BOX = "#terminal-panel [data-component=terminal]"

/** Starts the 10 ms timer whose worst lateness is the longest main-thread block. */
const START_PROBE = `
  const state = { max: 0, stop: false }
  window.__benchLateness = state
  let expected = performance.now() + 10
  const tick = () => {
    const now = performance.now()
    state.max = Math.max(state.max, now - expected)
    expected = now + 10
    if (!state.stop) setTimeout(tick, 10)
  }
  setTimeout(tick, 10)`
const STOP_PROBE = `window.__benchLateness.stop = true; return window.__benchLateness.max`

/** Watches for a row that starts with `args[1]`; answers the page's clock at the start. */
export const WATCH_ROWS = `
  window.__benchEnd = null
  const look = () => {
    for (const row of document.querySelectorAll(args[0]))
      if (row.textContent.startsWith(args[1])) return (window.__benchEnd = performance.now())
    requestAnimationFrame(look)
  }
  requestAnimationFrame(look)
  return performance.now()`
/** Runs the bare page's prepared flood; the end is the frame after the emulator parsed it all. */
const RUN_BARE = `
  window.__benchEnd = null
  const start = performance.now()
  window.bare.run(args[0]).then(() => requestAnimationFrame(() => (window.__benchEnd = performance.now())))
  return start`

export interface Flood {
  seconds: number
  /** The longest main-thread block, in ms. */
  late: number
}

/** Waits for `window.__benchEnd`, asking rarely so that the asking adds no work of note. */
export async function ended(run: PageRun, timeoutMs = 600_000): Promise<number> {
  const deadline = Date.now() + timeoutMs
  while (Date.now() < deadline) {
    const end = await run<number | null>("return window.__benchEnd")
    if (end != null) return end
    await new Promise((resolve) => setTimeout(resolve, 250))
  }
  throw new Error("the flood's end never showed")
}

/** One flood in the panel: `start` presses Enter on the typed command (the marker follows it). */
export async function panelFlood(run: PageRun, start: () => Promise<void>, marker: string): Promise<Flood> {
  await run(START_PROBE)
  const begun = await run<number>(WATCH_ROWS, PANEL_ROWS, marker)
  await start()
  const end = await ended(run)
  return { seconds: (end - begun) / 1000, late: await run<number>(STOP_PROBE) }
}

/** One flood on the bare page, which `prepare` has made already. */
export async function bareFlood(run: PageRun): Promise<Flood> {
  await run(START_PROBE)
  const begun = await run<number>(RUN_BARE, CHUNK)
  const end = await ended(run)
  return { seconds: (end - begun) / 1000, late: await run<number>(STOP_PROBE) }
}

const rate = (flood: Flood) => `${(BYTES / 1e6 / flood.seconds).toFixed(2)} MB/s`

export function report(engine: string, name: string, panel: Flood, bare: Flood, setup: string): string {
  return (
    `${engine}, ${name}, ${BYTES / 1e6} MB: panel ${rate(panel)} (longest block ${panel.late.toFixed(0)} ms), ` +
    `bare emulator ${rate(bare)} (longest block ${bare.late.toFixed(0)} ms; ${setup}): ` +
    `ratio ${(bare.seconds / panel.seconds).toFixed(2)} (target at least 0.8, no block over 100 ms)`
  )
}

export const load = () => `load average ${loadavg().map((value) => value.toFixed(1)).join(" ")}`

/**
 * The shell commands of the two floods; each ends by printing its own marker ("END-2-MARK",
 * "END-3-MARK"), so that one flood's marker still on screen never ends the next.
 */
export const floods = (sgrFile: string) =>
  [
    { name: "yes | head -c", kind: "yes", command: `yes | head -c ${BYTES}; echo END-$((1+1))-MARK`, marker: "END-2-MARK" },
    { name: "SGR-heavy log", kind: "sgr", command: `cat ${sgrFile}; echo END-$((1+2))-MARK`, marker: "END-3-MARK" },
  ] as const
