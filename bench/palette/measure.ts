// The in-page measurement, shared by both browsers: a six-letter query typed one letter at a time
// into the open palette; for each letter, the time from the input to the frame after the list's
// last change for it (the list is settled when its items have arrived, it is no longer
// aria-busy, and two frames pass without a change), and to the first frame that shows a change
// for it (the palette shows what it already has before the file search answers). Idle frames are
// timed alongside in the same run: a key press cannot be painted sooner than the next frame, and a
// loaded machine delays frames.

export const MEASURE_PALETTE = `
  const [query, rounds] = args
  const input = document.querySelector("[data-component=dialog-select-file] [data-slot=list-search-input]")
  const list = document.querySelector("[data-component=dialog-select-file] [data-slot=list-scroll]")
  if (!input || !list) throw new Error("the palette is not open")
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)))
  let lastChange = 0
  // Changes of the rows themselves, apart from the list's busy mark.
  let lastContent = 0
  new MutationObserver((records) => {
    lastChange = performance.now()
    if (records.some((record) => record.attributeName !== "aria-busy")) lastContent = lastChange
  }).observe(list, { childList: true, subtree: true, characterData: true, attributes: true })
  const times = []
  const firsts = []
  const idle = []
  for (let index = 0; index < 30; index++) {
    const start = performance.now()
    await frame()
    idle.push(performance.now() - start)
  }
  let rows = 0
  for (let round = 0; round < rounds; round++) {
    for (let length = 1; length <= query.length; length++) {
      await frame()
      const start = performance.now()
      lastChange = 0
      lastContent = 0
      input.value = query.slice(0, length)
      input.dispatchEvent(new InputEvent("input", { bubbles: true, data: query[length - 1] }))
      let painted = 0
      let first = 0
      let quiet = 0
      let seen = 0
      let firstFrame = 0
      while ((quiet < 2 || list.hasAttribute("aria-busy")) && performance.now() - start < 5000) {
        await frame()
        if (!firstFrame) firstFrame = performance.now()
        if (lastChange !== seen) {
          // Changed since the last frame: this frame painted it.
          seen = lastChange
          painted = performance.now()
          if (!first && lastContent) first = painted
          quiet = 0
        } else quiet += 1
      }
      // A press whose rows were already right changed nothing, or only the busy mark: its first
      // frame is its last.
      times.push((painted || firstFrame) - start)
      firsts.push((first || painted || firstFrame) - start)
    }
    rows = list.querySelectorAll("[data-slot=list-item]").length
    input.value = ""
    input.dispatchEvent(new InputEvent("input", { bubbles: true }))
    await frame()
    await frame()
  }
  return { times, firsts, idle, rows }
`

export interface PaletteTimes {
  times: number[]
  /** To the first frame that showed a change for the press. */
  firsts: number[]
  idle: number[]
  rows: number
}

function quantiles(times: number[]) {
  const sorted = [...times].sort((a, b) => a - b)
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))]!
  return { p50: at(0.5), p95: at(0.95), max: sorted.at(-1)! }
}

export function summary(label: string, result: PaletteTimes): string {
  const press = quantiles(result.times)
  const first = quantiles(result.firsts)
  const idle = quantiles(result.idle)
  return (
    `${label}: ${result.times.length} key presses, p50 ${press.p50.toFixed(1)} ms, p95 ${press.p95.toFixed(1)} ms, max ${press.max.toFixed(1)} ms ` +
    `(targets p95 16 ms, max 50 ms); to the first frame showing a change: p50 ${first.p50.toFixed(1)} ms, p95 ${first.p95.toFixed(1)} ms, max ${first.max.toFixed(1)} ms; ` +
    `an idle frame in the same run: p50 ${idle.p50.toFixed(1)} ms, p95 ${idle.p95.toFixed(1)} ms; ` +
    `${result.rows} rows drawn for the full query`
  )
}
