import { describe, expect, it } from "vitest"
import { afterPaint, type AfterPaintHost } from "./after-paint"

/** A host whose frames and timers run when the test says so. */
function manualHost() {
  const frames = new Map<number, () => void>()
  const timers = new Map<number, () => void>()
  let next = 1
  const host: AfterPaintHost = {
    requestFrame: (callback) => (frames.set(next, callback), next++),
    cancelFrame: (handle) => void frames.delete(handle),
    setTimer: (callback) => (timers.set(next, callback), next++),
    clearTimer: (handle) => void timers.delete(handle as number),
  }
  const flush = (queue: Map<number, () => void>) => {
    const due = [...queue.values()]
    queue.clear()
    for (const callback of due) callback()
  }
  return { host, paint: () => flush(frames), runTimers: () => flush(timers), pending: () => frames.size + timers.size }
}

describe("afterPaint", () => {
  it("runs in a task after the next frame, not in the frame's own callbacks", () => {
    const clock = manualHost()
    const runs: string[] = []
    afterPaint(() => runs.push("deferred"), clock.host)
    clock.runTimers()
    expect(runs).toEqual([])
    clock.paint()
    expect(runs).toEqual([])
    clock.runTimers()
    expect(runs).toEqual(["deferred"])
  })

  it.each([
    ["before the frame", (clock: ReturnType<typeof manualHost>) => void clock],
    ["between the frame and its task", (clock: ReturnType<typeof manualHost>) => clock.paint()],
  ])("cancelled %s, never runs", (_name, advance) => {
    const clock = manualHost()
    let ran = false
    const cancel = afterPaint(() => (ran = true), clock.host)
    advance(clock)
    cancel()
    clock.paint()
    clock.runTimers()
    expect(ran).toBe(false)
    expect(clock.pending()).toBe(0)
  })
})
