// Timings of the drawing of diffs, for the review benchmark. Off unless the page sets
// `globalThis.__LARKSPAN_DIFF_TIMING__`; then each timed step leaves a `performance.measure`
// named after it, which the benchmark reads back to tell where a long block went.

const enabled = () => (globalThis as { __LARKSPAN_DIFF_TIMING__?: boolean }).__LARKSPAN_DIFF_TIMING__ === true

/** Runs `run`, measured as `name` when timing is on. */
export function timed<T>(name: string, run: () => T): T {
  if (!enabled()) return run()
  const start = performance.now()
  try {
    return run()
  } finally {
    performance.measure(name, { start, end: performance.now() })
  }
}

/** Measures every call of `object[method]` as `name` when timing is on at the time of the call. */
export function timeMethod(object: object, method: string, name: string): void {
  const target = object as Record<string, unknown>
  const original = target[method]
  if (typeof original !== "function") return
  target[method] = function (this: unknown, ...args: unknown[]) {
    return timed(name, () => original.apply(this, args))
  }
}

/**
 * When timing is on, does the page's pending style and layout now, measured as `name`, so that it
 * is told apart from the script that caused it.
 */
export function timeLayout(name: string, element: Element): void {
  if (enabled()) timed(name, () => element.getBoundingClientRect())
}
