// The review's measurements, as page scripts (bodies of async functions of `args`), shared by the
// Chromium fixture and the real application.

/** Summary figures of a list of times. */
export function figures(values: number[]) {
  const sorted = [...values].sort((a, b) => a - b)
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? Number.NaN
  return { median: at(0.5), p95: at(0.95), longest: sorted.at(-1) ?? Number.NaN }
}

const ITEMS = `[data-component=session-review] [data-slot=session-review-accordion-item]`

/** The scrolling element around the review's items. */
const SCROLLER = `
  const scrollerOf = (node) => {
    for (let element = node?.parentElement; element; element = element.parentElement) {
      const style = getComputedStyle(element)
      if (/(auto|scroll)/.test(style.overflowY) && element.scrollHeight > element.clientHeight) return element
    }
    return document.scrollingElement
  }`

/**
 * Where long blocks went: the page's timed drawing steps (`performance.measure` entries, left only
 * while `__LARKSPAN_DIFF_TIMING__` is set) that began within each of the longest gaps, summed by name.
 */
const BREAKDOWN = `
  const breakdown = (gaps, count) => {
    const measures = performance.getEntriesByType("measure")
    return [...gaps].sort((a, b) => (b[1] - b[0]) - (a[1] - a[0])).slice(0, count).map(([from, to]) => {
      const steps = {}
      for (const entry of measures) {
        if (entry.startTime < from || entry.startTime >= to) continue
        const step = (steps[entry.name] ??= { total: 0, count: 0, longest: 0 })
        step.total += entry.duration
        step.count += 1
        step.longest = Math.max(step.longest, entry.duration)
      }
      return { block: to - from, steps }
    })
  }`

/**
 * From a click on the opener (args[0], a selector): milliseconds to the frame after the rows that
 * fill the review's visible area are on the page (`screen`), and to the frame after all args[1]
 * rows are (`all`; a long list arrives over a few frames).
 */
export const MEASURE_OPEN = `
  const [opener, count] = args
  ${SCROLLER}
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve))
  const items = () => document.querySelectorAll(${JSON.stringify(ITEMS)})
  const filled = () => {
    const list = items()
    if (list.length === 0) return false
    if (list.length >= count) return true
    const box = scrollerOf(list[0]).getBoundingClientRect()
    return list[list.length - 1].getBoundingClientRect().bottom >= box.bottom
  }
  await frame()
  const start = performance.now()
  document.querySelector(opener).click()
  while (!filled()) {
    if (performance.now() - start > 30000) throw new Error("the review list did not show within 30 s")
    await frame()
  }
  await frame()
  const screen = performance.now() - start
  while (items().length < count) {
    if (performance.now() - start > 30000) throw new Error("the review list did not fill within 30 s")
    await frame()
  }
  await frame()
  return { screen, all: performance.now() - start }`

/**
 * Presses "Expand all" (the review header's button) and answers the time until every expanded item
 * in the first screen shows its diff (or image), and the longest main-thread block seen from the
 * press until a second after that (gaps of a zero-delay message loop).
 */
export const MEASURE_EXPAND = `
  const [buttonText] = args
  ${SCROLLER}
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve))
  const items = () => [...document.querySelectorAll(${JSON.stringify(ITEMS)})]
  const scroller = scrollerOf(items()[0])
  let longest = 0
  let beating = true
  let last = performance.now()
  const gaps = []
  ${BREAKDOWN}
  globalThis.__LARKSPAN_DIFF_TIMING__ = true
  performance.clearMeasures()
  const channel = new MessageChannel()
  channel.port1.onmessage = () => {
    const now = performance.now()
    longest = Math.max(longest, now - last)
    if (now - last > 50) gaps.push([last, now])
    last = now
    if (beating) channel.port2.postMessage(0)
  }
  await frame()
  const button = [...document.querySelectorAll("[data-component=session-review] [data-slot=session-review-actions] button")]
    .find((element) => element.textContent.trim() === buttonText)
  if (!button) throw new Error("no " + buttonText + " button")
  last = performance.now()
  channel.port2.postMessage(0)
  const start = performance.now()
  button.click()
  const rendered = (item) => {
    if (item.querySelector("img, [data-slot=session-review-image-placeholder]")) return true
    const root = item.querySelector("diffs-container")?.shadowRoot
    return !!root && !!root.querySelector("[data-line]")
  }
  let firstScreen = -1
  while (firstScreen < 0) {
    await frame()
    const box = scroller.getBoundingClientRect()
    const visible = items().filter((item) => {
      const rect = item.getBoundingClientRect()
      return rect.bottom > box.top && rect.top < box.bottom
    })
    const expanded = visible.filter((item) => item.querySelector("[data-slot=session-review-accordion-content]"))
    if (expanded.length > 0 && expanded.every(rendered)) firstScreen = performance.now() - start
    else if (performance.now() - start > 30000) throw new Error("the first screen of diffs did not render within 30 s")
  }
  await new Promise((resolve) => setTimeout(resolve, 1000))
  beating = false
  globalThis.__LARKSPAN_DIFF_TIMING__ = false
  const blocks = breakdown(gaps, 3)
  performance.clearMeasures()
  return { firstScreen, longestBlock: longest, blocks }`

/**
 * Scrolls the review towards its bottom, args[0] frames for the whole height at most (the step
 * follows from the height), from the top when args[1] is set; stops after 20 s (a driver script
 * must end within 30 s) and answers the intervals between frames and whether the bottom was reached.
 */
export const MEASURE_SCROLL = `
  const [frames, fromTop] = args
  ${SCROLLER}
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve))
  const scroller = scrollerOf(document.querySelector(${JSON.stringify(ITEMS)}))
  ${BREAKDOWN}
  if (fromTop) scroller.scrollTop = 0
  await frame(); await frame()
  globalThis.__LARKSPAN_DIFF_TIMING__ = true
  performance.clearMeasures()
  const gaps = []
  const intervals = []
  let last = performance.now()
  const start = performance.now()
  for (;;) {
    const step = Math.max(200, Math.ceil((scroller.scrollHeight - scroller.clientHeight) / frames))
    const before = scroller.scrollTop
    scroller.scrollTop = before + step
    await frame()
    const now = performance.now()
    intervals.push(now - last)
    gaps.push([last, now])
    last = now
    const done = scroller.scrollTop === before
    if (done || now - start > 20000) {
      globalThis.__LARKSPAN_DIFF_TIMING__ = false
      const blocks = breakdown(gaps, 3)
      performance.clearMeasures()
      return { intervals, height: scroller.scrollHeight, done, blocks }
    }
  }`
