import { describe, expect, it } from "vitest"
import { createTurnBackfill, initialTurnStart } from "./turn-window"

/** A backfill whose idle callbacks or timers, and frames, the test runs by hand. */
function setup(options: { start: number; idle: boolean; scroller?: HTMLElement }) {
  let start = options.start
  const queued: Array<() => void> = []
  const frames: Array<() => void> = []
  const starts: number[] = []
  const cancelled = new Set<number>()
  let handles = 0
  const enqueue = (callback: () => void) => {
    const handle = ++handles
    queued.push(() => void (cancelled.has(handle) || callback()))
    return handle
  }
  const backfill = createTurnBackfill({
    turnStart: () => start,
    setTurnStart(next) {
      start = next
      starts.push(next)
    },
    scroller: () => options.scroller,
    requestIdle: options.idle ? enqueue : undefined,
    cancelIdle: options.idle ? (handle) => void cancelled.add(handle) : undefined,
    setTimer: options.idle ? undefined : enqueue,
    clearTimer: options.idle ? undefined : (handle) => void cancelled.add(handle as number),
    requestFrame: (callback) => frames.push(callback),
  })
  const runAll = () => {
    for (let guard = 0; guard < 20 && (queued.length || frames.length); guard++) {
      for (const task of queued.splice(0)) task()
      for (const frame of frames.splice(0)) frame()
    }
  }
  return { backfill, starts, queued, frames, runAll }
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
  ])("fills in 25 → 5 → 0 through $path, one step pending at a time", ({ idle, scroller }) => {
    const { backfill, starts, queued, frames, runAll } = setup({ start: 25, idle, scroller })
    backfill.schedule()
    backfill.schedule()
    expect(queued.length + frames.length).toBe(1)
    runAll()
    expect(starts).toEqual([5, 0])
  })

  it("schedules nothing when every turn is rendered", () => {
    const { backfill, queued } = setup({ start: 0, idle: true })
    backfill.schedule()
    expect(queued).toHaveLength(0)
  })

  it("keeps the turns in view where they were while older ones appear above", () => {
    const scroller = document.createElement("div")
    let height = 2000
    Object.defineProperty(scroller, "scrollHeight", { get: () => height })
    Object.defineProperty(scroller, "scrollTop", { value: 300, writable: true })
    const { backfill, queued, frames } = setup({ start: 25, idle: true, scroller })
    backfill.schedule()
    queued.shift()!()
    // The older turns render at once; the frame after puts the view back on the same turn.
    height = 3200
    expect(queued).toHaveLength(0)
    frames.shift()!()
    expect(scroller.scrollTop).toBe(1500)
    // The next step waits for that frame, so it measures the corrected position.
    expect(queued).toHaveLength(1)
  })

  it.each([{ idle: true }, { idle: false }])("does nothing more once cancelled (idle: $idle)", ({ idle }) => {
    const { backfill, starts, runAll } = setup({ start: 45, idle })
    backfill.schedule()
    backfill.cancel()
    runAll()
    expect(starts).toEqual([])
  })

  it("without idle callbacks, lets a frame paint before the timer runs a step", () => {
    const { backfill, starts, queued, frames } = setup({ start: 45, idle: false })
    backfill.schedule()
    expect(queued).toHaveLength(0)
    frames.shift()!()
    expect(starts).toEqual([])
    queued.shift()!()
    expect(starts).toEqual([25])
  })
})
