// In-page measurement of the prompt's "@" popover, installed once in the application's page.
//
// Each key the driver types is timed from its keydown (the moment it is seen in the capture phase;
// the event's own time stamp is not on the same clock in this web view) to two moments. A moment
// that never came arrives from the driver as null, not undefined (the figures of earlier runs
// subtracted those nulls and came out negative).
// - painted: the frame in which the editor changed has been painted (a message posted from that
//   frame's animation-frame callback runs once it has);
// - shown: the frame that shows the popover's rows for that key's query has been painted: the
//   popover names the query whose file search answered the paths it lists (`data-searched`), and
//   that is this key's query. One search runs at a time and only the newest key typed meanwhile
//   is searched next, so a key overtaken while a search ran is never shown.
// The file search is watched by wrapping the bridge's fetch: each "/find/file" request's query,
// start, end and answer are kept, so its round trip is known beside the key's time.

export const INSTALL_MENTION_TIMING = `
const [editorSelector, popoverSelector] = args
const bench = (window.__mentionBench = { keys: [], searches: [], idle: [], next: [] })
const http = window.__PLATFORM__.http
const fetchThrough = http.fetch.bind(http)
http.fetch = async (input, init) => {
  const url = String(input instanceof Request ? input.url : input)
  if (!url.includes("/find/file")) return fetchThrough(input, init)
  const search = { query: new URL(url).searchParams.get("query") ?? "", start: performance.now(), end: undefined, paths: undefined }
  bench.searches.push(search)
  const response = await fetchThrough(input, init)
  try {
    search.paths = await response.clone().json()
  } catch {
    search.paths = null
  }
  search.end = performance.now()
  return response
}
const afterPaint = (record, field) =>
  requestAnimationFrame(() => {
    const channel = new MessageChannel()
    channel.port1.onmessage = () => (record[field] = performance.now())
    channel.port2.postMessage(null)
  })
document.addEventListener(
  "keydown",
  (event) => {
    // Typed characters only, not the Ctrl+A that empties the editor between rounds.
    if (event.key.length !== 1 || event.ctrlKey) return
    bench.keys.push({ query: bench.next.shift(), down: performance.now(), painted: undefined, seen: undefined, shown: undefined })
  },
  true,
)
// On the document: a session opened later has an editor of its own.
document.addEventListener("input", (event) => {
  if (!event.target.closest?.(editorSelector)) return
  const key = bench.keys.at(-1)
  if (key && key.painted === undefined && key.pending !== true) {
    key.pending = true
    afterPaint(key, "painted")
  }
}, true)
const shows = (key) => {
  const popover = document.querySelector(popoverSelector)
  return !!popover && key.query !== undefined && popover.dataset.searched === key.query
}
let last = performance.now()
const watch = () => {
  const now = performance.now()
  bench.idle.push(now - last)
  last = now
  // Only the newest key can still be shown: the popover drops an older query's late answer.
  const key = bench.keys.at(-1)
  if (key) {
    if (key.seen === undefined && shows(key)) {
      key.seen = now
      const channel = new MessageChannel()
      channel.port1.onmessage = () => (key.shown = performance.now())
      channel.port2.postMessage(null)
    }
  }
  if (!bench.stopped) requestAnimationFrame(watch)
}
requestAnimationFrame(watch)
`

/** Moments that never came are null: the driver's answer turns undefined into null. */
export interface KeyTiming {
  query?: string | null
  down: number
  painted?: number | null
  seen?: number | null
  shown?: number | null
}

export interface SearchTiming {
  query: string
  start: number
  end?: number | null
  paths?: string[] | null
}

export interface MentionBench {
  keys: KeyTiming[]
  searches: SearchTiming[]
  idle: number[]
}

export function percentile(values: readonly number[], p: number): number {
  if (values.length === 0) return Number.NaN
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1))]!
}

const fixed = (value: number) => (Number.isNaN(value) ? "-" : value.toFixed(1))

/** "label: n samples, median, p95 (target met or not), max". */
export function summary(label: string, times: readonly number[], target?: number): string {
  const p95 = percentile(times, 95)
  const goal = target === undefined ? "" : ` (target ${target} ms: ${p95 <= target ? "met" : "not met"})`
  return `${label}: ${times.length} samples, median ${fixed(percentile(times, 50))} ms, p95 ${fixed(p95)} ms${goal}, max ${fixed(times.length ? Math.max(...times) : Number.NaN)} ms`
}

/** The figures of one typing phase: painted and shown times, searches' round trips, idle frames. */
export function mentionFigures(bench: MentionBench) {
  const painted = bench.keys.flatMap((key) => (key.painted == null ? [] : [key.painted - key.down]))
  const shown = bench.keys.flatMap((key) => (key.shown == null ? [] : [key.shown - key.down]))
  const neverShown = bench.keys.filter((key) => key.query != null && key.shown == null).length
  const trips = bench.searches.flatMap((search) => (search.end == null ? [] : [search.end - search.start]))
  return { painted, shown, neverShown, trips, idle: bench.idle.slice(1) }
}
