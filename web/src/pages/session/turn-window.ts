// The window of rendered turns: a long session opens with its newest turns and adds the older ones
// while the page is idle, a few at a time, keeping the turns in view where they are.

/** Turns rendered when a session opens. */
export const INITIAL_TURNS = 20
/** The most turns one backfill step adds, however cheap they are. */
export const BACKFILL_BATCH = 20
/**
 * The time one backfill step may spend drawing turns and laying them out before it yields: the
 * page must stay able to paint a frame and answer input between steps.
 */
export const STEP_BUDGET_MS = 8

/** The first rendered turn when a session with `count` visible prompts opens. */
export const initialTurnStart = (count: number) => (count > INITIAL_TURNS ? count - INITIAL_TURNS : 0)

/**
 * Whether a step that has spent `elapsed` ms adding `added` turns stops before adding another:
 * the layout those turns will still cost (`layoutPerTurn`, learnt from earlier steps) counts
 * against the budget too. A step always adds at least one turn.
 */
export function stepDone(elapsed: number, added: number, layoutPerTurn: number, budget = STEP_BUDGET_MS) {
  if (added <= 0) return false
  if (added >= BACKFILL_BATCH) return true
  // The next turn will likely cost what the average one so far did.
  const perTurn = elapsed / added + layoutPerTurn
  return elapsed + added * layoutPerTurn + perTurn > budget
}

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
  /**
   * The first rendered turn: older turns appear above it, so the view follows its position.
   * Without it, any growth of the column counts as growth above the view.
   */
  firstTurn?: () => HTMLElement | undefined
  now?: () => number
  /** Default `STEP_BUDGET_MS`. */
  budgetMs?: number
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

/**
 * Keeps what is on screen in place while turns are added above `anchor`: `restore` scrolls by as
 * much as the anchor moved down the column, unless something else (the engine's own scroll
 * anchoring, a hand scroll) moved the view since.
 */
export function keepInView(element: HTMLElement, anchor: HTMLElement | undefined) {
  const position = () =>
    anchor?.isConnected
      ? anchor.getBoundingClientRect().top - element.getBoundingClientRect().top + element.scrollTop
      : element.scrollHeight
  let top = element.scrollTop
  let anchored = position()
  return {
    restore() {
      const current = position()
      const moved = current - anchored
      if (moved === 0 || element.scrollTop !== top) return
      element.scrollTop = top + moved
      top = element.scrollTop
      // A position within the content does not change with scrolling: reading it again would
      // only lay the column out once more.
      anchored = current
    },
  }
}

export function createTurnBackfill(options: TurnBackfillOptions): TurnBackfill {
  const requestIdle = "requestIdle" in options ? options.requestIdle : defaultIdle()
  const cancelIdle = "cancelIdle" in options ? options.cancelIdle : defaultCancelIdle()
  const setTimer = options.setTimer ?? ((callback, delay) => setTimeout(callback, delay))
  const clearTimer = options.clearTimer ?? ((handle) => clearTimeout(handle as ReturnType<typeof setTimeout>))
  const requestFrame = options.requestFrame ?? ((callback: () => void) => requestAnimationFrame(callback))
  const now = options.now ?? (() => performance.now())
  const budget = options.budgetMs ?? STEP_BUDGET_MS
  let pending: Pending | undefined
  // Bumped by `cancel`: a step or frame of an earlier session that still runs does nothing.
  let generation = 0

  // What laying out one drawn turn has cost so far (the read after a step forces that layout).
  let layoutPerTurn = 0

  function step(owner: number) {
    if (owner !== generation) return
    pending = undefined
    if (options.turnStart() <= 0) return
    const element = options.scroller()
    const keeper = element ? keepInView(element, options.firstTurn?.()) : undefined
    const begin = now()
    let added = 0
    do {
      options.setTurnStart(options.turnStart() - 1)
      added++
    } while (options.turnStart() > 0 && !stepDone(now() - begin, added, layoutPerTurn, budget))
    if (!keeper) {
      schedule()
      return
    }
    // The turns render at once: correcting here means no frame can show the column shifted. The
    // correction's read lays the new turns out, which is what the next step's estimate learns.
    const drawn = now()
    keeper.restore()
    layoutPerTurn = (now() - drawn) / added
    // The frame after catches turns whose height changed once they were painted.
    requestFrame(() => {
      if (owner !== generation) return
      keeper.restore()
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
