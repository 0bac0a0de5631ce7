// The tab strip's scrolling: a vertical wheel scrolls it sideways, and a strip that grew scrolls
// to its new tab (to the start for the context tab, which is first; else to the end).

import { nextTabListScrollLeft, type StripMeasure } from "./tab-model"

const WHEEL_STEP = 50

/** Starts the strip's scrolling; answers its cleanup. */
export function createFileTabListSync(options: { el: HTMLElement; contextOpen: () => boolean }): () => void {
  const { el } = options

  const onWheel = (event: WheelEvent) => {
    if (Math.abs(event.deltaY) <= Math.abs(event.deltaX)) return
    event.preventDefault()
    el.scrollLeft += event.deltaY > 0 ? WHEEL_STEP : -WHEEL_STEP
  }
  el.addEventListener("wheel", onWheel, { passive: false })

  let last: StripMeasure | undefined = { scrollWidth: el.scrollWidth, clientWidth: el.clientWidth, contextOpen: options.contextOpen() }
  let frame: number | undefined
  const check = () => {
    frame = undefined
    const now = { scrollWidth: el.scrollWidth, clientWidth: el.clientWidth, contextOpen: options.contextOpen() }
    const left = nextTabListScrollLeft(last, now)
    last = now
    if (left !== undefined) el.scrollTo({ left, behavior: "smooth" })
  }
  const observer = new MutationObserver(() => {
    if (frame !== undefined) cancelAnimationFrame(frame)
    frame = requestAnimationFrame(check)
  })
  observer.observe(el, { childList: true })

  return () => {
    el.removeEventListener("wheel", onWheel)
    observer.disconnect()
    if (frame !== undefined) cancelAnimationFrame(frame)
  }
}
