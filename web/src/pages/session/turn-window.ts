// The window of rendered turns: a long session opens with its newest turns and adds the older ones
// a batch at a time while the page is idle, keeping the turns in view where they are.

/** Turns rendered when a session opens. */
export const INITIAL_TURNS = 20
/** Turns added per backfill step. */
export const BACKFILL_BATCH = 20

/** The first rendered turn when a session with `count` visible prompts opens. */
export const initialTurnStart = (count: number) => (count > INITIAL_TURNS ? count - INITIAL_TURNS : 0)

/** The first rendered turn after one more backfill step. */
export const nextTurnStart = (start: number) => Math.max(0, start - BACKFILL_BATCH)

export interface TurnBackfillOptions {
  turnStart(): number
  setTurnStart(start: number): void
  /** The scroll container, when the timeline is mounted. */
  scroller(): HTMLElement | undefined
  /**
   * The web view's idle callback; absent (WebKitGTK lacks it), a zero-delay timer set after the
   * next frame runs the step.
   */
  requestIdle?: ((callback: () => void) => number) | undefined
  cancelIdle?: ((handle: number) => void) | undefined
  setTimer?: (callback: () => void, delay: number) => unknown
  clearTimer?: (handle: unknown) => void
  requestFrame?: (callback: () => void) => number
}

export interface TurnBackfill {
  /** Runs one step when the page is next idle, unless one is pending or every turn is rendered. */
  schedule(): void
  cancel(): void
}

type Pending = { kind: "idle"; handle: number } | { kind: "frame" } | { kind: "timer"; handle: unknown }

function defaultIdle() {
  const host = globalThis as { requestIdleCallback?: (callback: () => void) => number }
  return typeof host.requestIdleCallback === "function" ? (callback: () => void) => host.requestIdleCallback!(callback) : undefined
}

function defaultCancelIdle() {
  const host = globalThis as { cancelIdleCallback?: (handle: number) => void }
  return typeof host.cancelIdleCallback === "function" ? (handle: number) => host.cancelIdleCallback!(handle) : undefined
}

export function createTurnBackfill(options: TurnBackfillOptions): TurnBackfill {
  const requestIdle = "requestIdle" in options ? options.requestIdle : defaultIdle()
  const cancelIdle = "cancelIdle" in options ? options.cancelIdle : defaultCancelIdle()
  const setTimer = options.setTimer ?? ((callback, delay) => setTimeout(callback, delay))
  const clearTimer = options.clearTimer ?? ((handle) => clearTimeout(handle as ReturnType<typeof setTimeout>))
  const requestFrame = options.requestFrame ?? ((callback: () => void) => requestAnimationFrame(callback))
  let pending: Pending | undefined
  // Bumped by `cancel`: a step or frame of an earlier session that still runs does nothing.
  let generation = 0

  function step(owner: number) {
    if (owner !== generation) return
    pending = undefined
    const start = options.turnStart()
    if (start <= 0) return
    const next = nextTurnStart(start)
    const element = options.scroller()
    if (!element) {
      options.setTurnStart(next)
      schedule()
      return
    }
    const top = element.scrollTop
    const height = element.scrollHeight
    // Puts the view back on the same turn once the older turns have grown the column above it,
    // unless something (the engine's own scroll anchoring, a hand scroll) moved it already.
    const restore = () => {
      const growth = element.scrollHeight - height
      if (growth > 0 && element.scrollTop === top) element.scrollTop = top + growth
    }
    options.setTurnStart(next)
    // The turns usually render at once: correcting here means no frame can show the column
    // shifted; the frame after catches turns that rendered later.
    restore()
    requestFrame(() => {
      if (owner !== generation) return
      restore()
      schedule()
    })
  }

  function schedule() {
    if (pending || options.turnStart() <= 0) return
    const owner = generation
    if (requestIdle) {
      pending = { kind: "idle", handle: requestIdle(() => step(owner)) }
      return
    }
    // Without idle callbacks, a timer set after the next frame: the turns drawn so far are
    // painted before more are added.
    pending = { kind: "frame" }
    requestFrame(() => {
      if (owner !== generation) return
      pending = { kind: "timer", handle: setTimer(() => step(owner), 0) }
    })
  }

  function cancel() {
    generation++
    if (!pending) return
    if (pending.kind === "idle") cancelIdle?.(pending.handle)
    else if (pending.kind === "timer") clearTimer(pending.handle)
    pending = undefined
  }

  return { schedule, cancel }
}
