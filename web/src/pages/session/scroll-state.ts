// The column's scroll state behind the jump-to-bottom button, the window in which scrolling counts
// as the user's, and the prompt dock whose growth must not push the newest turn out of view.

export interface ScrollMeasure {
  scrollTop: number
  scrollHeight: number
  clientHeight: number
}

export interface ScrollState {
  overflow: boolean
  bottom: boolean
}

/** The column overflows when it can scroll by more than this many pixels. */
export const OVERFLOW_THRESHOLD = 1
/** Within this distance of the end the view counts as at the bottom. */
export const BOTTOM_TOLERANCE = 2
/** A scroll event this long after a user gesture counts as the user's, in milliseconds. */
export const GESTURE_WINDOW_MS = 250
/** The view sticks to the bottom when the prompt dock grows while it was this close. */
export const PROMPT_FOLLOW_TOLERANCE = 10

export function measureScrollState(m: ScrollMeasure): ScrollState {
  const range = m.scrollHeight - m.clientHeight
  const overflow = range > OVERFLOW_THRESHOLD
  return { overflow, bottom: !overflow || m.scrollTop >= range - BOTTOM_TOLERANCE }
}

/** Whether the view is close enough to its end to stay there when the prompt dock grows. */
export const nearEnd = (m: ScrollMeasure) => m.scrollHeight - m.clientHeight - m.scrollTop < PROMPT_FOLLOW_TOLERANCE

export interface ScrollStateOptions {
  current(): ScrollState
  write(state: ScrollState): void
  requestFrame?: (callback: () => void) => number
  cancelFrame?: (handle: number) => void
}

/** Measures the column at most once per animation frame, writing only what changed. */
export function createScrollStateUpdater(options: ScrollStateOptions) {
  const requestFrame = options.requestFrame ?? ((callback: () => void) => requestAnimationFrame(callback))
  const cancelFrame = options.cancelFrame ?? ((handle: number) => cancelAnimationFrame(handle))
  let frame: number | undefined
  let target: HTMLElement | undefined

  function updateScrollState(element: HTMLElement) {
    const next = measureScrollState(element)
    const current = options.current()
    if (next.overflow !== current.overflow || next.bottom !== current.bottom) options.write(next)
  }

  function scheduleScrollState(element: HTMLElement) {
    target = element
    if (frame !== undefined) return
    frame = requestFrame(() => {
      frame = undefined
      if (target) updateScrollState(target)
    })
  }

  function dispose() {
    if (frame !== undefined) cancelFrame(frame)
    frame = undefined
  }

  return { updateScrollState, scheduleScrollState, dispose }
}

/**
 * Whether a gesture on `target` belongs to the column rather than to a nested scroller
 * (`data-scrollable`) inside it.
 */
export function gestureBelongsTo(container: HTMLElement | undefined, target?: EventTarget | null): boolean {
  if (!container) return false
  if (!(target instanceof Element)) return true
  const nested = target.closest("[data-scrollable]")
  return !nested || nested === container || !container.contains(nested)
}
