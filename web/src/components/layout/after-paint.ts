// Work that must not hold back the frame a navigation draws: it runs in a task of its own once
// that frame has been painted (a frame callback runs before the paint, so a zero-delay timer is set
// from it). Marks "session-switch:deferred" when it runs, for the benchmarks.

export const DEFERRED_MARK = "session-switch:deferred"

export interface AfterPaintHost {
  requestFrame(callback: () => void): number
  cancelFrame(handle: number): void
  setTimer(callback: () => void, delay: number): unknown
  clearTimer(handle: unknown): void
}

const browserHost: AfterPaintHost = {
  requestFrame: (callback) => requestAnimationFrame(() => callback()),
  cancelFrame: (handle) => cancelAnimationFrame(handle),
  setTimer: (callback, delay) => setTimeout(callback, delay),
  clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
}

/** Runs `callback` after the next painted frame; answers a function that cancels it. */
export function afterPaint(callback: () => void, host: AfterPaintHost = browserHost): () => void {
  let timer: unknown
  let done = false
  const frame = host.requestFrame(() => {
    timer = host.setTimer(() => {
      done = true
      performance.mark?.(DEFERRED_MARK)
      callback()
    }, 0)
  })
  return () => {
    if (done) return
    done = true
    host.cancelFrame(frame)
    if (timer !== undefined) host.clearTimer(timer)
  }
}
