import { describe, expect, it } from "vitest"
import { createTurnBackfill, initialTurnStart } from "./turn-window"

interface SetupOptions {
  start: number
  idle: boolean
  scroller?: HTMLElement
  firstTurn?: HTMLElement
  /** What drawing one turn costs on the fake clock. */
  turnMs?: number
  /** What laying out one drawn turn costs, charged by `layOut`. */
  layoutMs?: number
}

/**
 * A backfill whose idle callbacks or timers, and frames, the test runs by hand, on a fake clock
 * that drawing a turn advances.
 */
function setup(options: SetupOptions) {
  let start = options.start
  const clock = { now: 0 }
  const queued: Array<() => void> = []
  const frames: Array<() => void> = []
  /** The first rendered turn after each step. */
  const steps: number[] = []
  const cancelled = new Set<number>()
  let handles = 0
  let unlaid = 0
  const layOut = () => {
    clock.now += unlaid * (options.layoutMs ?? 0)
    unlaid = 0
  }
  const enqueue = (callback: () => void) => {
    const handle = ++handles
    queued.push(() => void (cancelled.has(handle) || callback()))
    return handle
  }
  const backfill = createTurnBackfill({
    turnStart: () => start,
    setTurnStart(next) {
      start = next
      unlaid++
      clock.now += options.turnMs ?? 0
    },
    scroller: () => options.scroller,
    firstTurn: options.firstTurn ? () => options.firstTurn : undefined,
    requestIdle: options.idle ? enqueue : undefined,
    cancelIdle: options.idle ? (handle) => void cancelled.add(handle) : undefined,
    setTimer: options.idle ? undefined : enqueue,
    clearTimer: options.idle ? undefined : (handle) => void cancelled.add(handle as number),
    requestFrame: (callback) => frames.push(callback),
    now: () => clock.now,
  })
  const runTask = (task: () => void) => {
    const before = start
    task()
    if (start !== before) steps.push(start)
  }
  const runAll = () => {
    for (let guard = 0; guard < 200 && (queued.length || frames.length); guard++) {
      for (const task of queued.splice(0)) runTask(task)
      for (const frame of frames.splice(0)) frame()
    }
  }
  const runNext = () => runTask(queued.shift()!)
  return { backfill, steps, queued, frames, runAll, runNext, layOut }
}

/** A scroll container whose content height and scroll position the test sets. */
function fakeScroller(height: number, top: number) {
  const scroller = document.createElement("div")
  document.body.append(scroller)
  const state = { height, top }
  Object.defineProperty(scroller, "scrollHeight", { get: () => state.height, configurable: true })
  Object.defineProperty(scroller, "scrollTop", { get: () => state.top, set: (value: number) => void (state.top = value) })
  return { scroller, state }
}

/** A turn whose position on screen the test sets (the column's own top stays at 0). */
function fakeTurn(scroller: HTMLElement, state: { top: number }) {
  const turn = document.createElement("div")
  scroller.append(turn)
  const place = { content: 0 }
  turn.getBoundingClientRect = () => ({ top: place.content - state.top }) as DOMRect
  return { turn, place }
}

describe("the turn window", () => {
  it.each([
    { count: 45, start: 25 },
    { count: 21, start: 1 },
    { count: 20, start: 0 },
    { count: 0, start: 0 },
  ])("a session of $count prompts opens at turn $start", ({ count, start }) => {
    expect(initialTurnStart(count)).toBe(start)
  })

  it.each([
    { path: "idle callbacks", idle: true, scroller: undefined },
    { path: "timers (no idle callbacks)", idle: false, scroller: undefined },
    { path: "idle callbacks with a scroll container", idle: true, scroller: document.createElement("div") },
  ])("fills in 45 → 25 → 5 → 0 through $path when turns are cheap, one step pending at a time", ({ idle, scroller }) => {
    const { backfill, steps, queued, frames, runAll } = setup({ start: 45, idle, scroller })
    backfill.schedule()
    backfill.schedule()
    expect(queued.length + frames.length).toBe(1)
    runAll()
    expect(steps).toEqual([25, 5, 0])
  })

  it.each([
    { turnMs: 3, steps: [43, 41, 39] },
    { turnMs: 1.5, steps: [40, 35, 30] },
    { turnMs: 30, steps: [44, 43, 42] },
  ])("draws turns costing $turnMs ms until the step's time is spent: $steps", ({ turnMs, steps: expected }) => {
    const { backfill, steps, runNext, frames } = setup({ start: 45, idle: true, turnMs })
    backfill.schedule()
    for (let step = 0; step < 3; step++) runNext()
    expect(frames).toHaveLength(0)
    expect(steps).toEqual(expected)
  })

  it("counts the layout of the drawn turns against the next step's time", () => {
    const { scroller, state } = fakeScroller(2000, 1000)
    const { backfill, steps, runNext, frames, layOut } = setup({ start: 45, idle: true, turnMs: 1, layoutMs: 2, scroller })
    // Reading the column's height lays out what was drawn since the last read.
    Object.defineProperty(scroller, "scrollHeight", {
      get() {
        layOut()
        return state.height
      },
    })
    backfill.schedule()
    runNext()
    frames.shift()!()
    runNext()
    // The first step knows nothing of layout yet; the second draws only what fits with it.
    expect(steps).toEqual([37, 35])
  })

  it("schedules nothing when every turn is rendered", () => {
    const { backfill, queued } = setup({ start: 0, idle: true })
    backfill.schedule()
    expect(queued).toHaveLength(0)
  })

  it.each([
    { case: "turns drawn above push it down", moves: 1200, grows: 1200, top: 1500 },
    { case: "turns above shrink once painted", moves: -300, grows: -300, top: 0 },
    { case: "only the bottom of the column grew", moves: 0, grows: 500, top: 300 },
  ])("keeps the first turn where it was on screen when $case", ({ moves, grows, top }) => {
    const { scroller, state } = fakeScroller(2000, 300)
    const { turn, place } = fakeTurn(scroller, state)
    place.content = 600
    const { backfill, runNext, queued, frames } = setup({ start: 25, idle: true, scroller, firstTurn: turn })
    backfill.schedule()
    runNext()
    // The older turns' heights settle after the step; the frame after puts the view back.
    place.content += moves
    state.height += grows
    expect(queued).toHaveLength(0)
    frames.shift()!()
    expect(scroller.scrollTop).toBe(top)
    // The next step waits for that frame, so it measures the corrected position.
    expect(queued).toHaveLength(1)
  })

  it("leaves a view that was scrolled by hand after the step", () => {
    const { scroller, state } = fakeScroller(2000, 300)
    const { turn, place } = fakeTurn(scroller, state)
    place.content = 600
    const { backfill, runNext, frames } = setup({ start: 25, idle: true, scroller, firstTurn: turn })
    backfill.schedule()
    runNext()
    place.content += 800
    state.top = 40
    frames.shift()!()
    expect(scroller.scrollTop).toBe(40)
  })

  it.each([{ idle: true }, { idle: false }])("does nothing more once cancelled (idle: $idle)", ({ idle }) => {
    const { backfill, steps, runAll } = setup({ start: 45, idle })
    backfill.schedule()
    backfill.cancel()
    runAll()
    expect(steps).toEqual([])
  })

  it("without idle callbacks, lets a frame paint before the timer runs a step", () => {
    const { backfill, steps, queued, frames, runNext } = setup({ start: 45, idle: false })
    backfill.schedule()
    expect(queued).toHaveLength(0)
    frames.shift()!()
    expect(steps).toEqual([])
    runNext()
    expect(steps).toEqual([25])
  })
})
