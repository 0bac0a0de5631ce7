import { describe, expect, it } from "vitest"
import { createMentionSearch } from "./mention-search"

/** A search whose answers the test gives by hand, with a clock and timers it moves itself. */
function harness() {
  let clock = 0
  const timers: Array<{ at: number; run: () => void; cancelled: boolean }> = []
  const calls: Array<{ query: string; signal: AbortSignal; answer: (paths: string[]) => void; fail: () => void }> = []
  const delivered: Array<[string, readonly string[]]> = []
  const search = createMentionSearch({
    coalesceMs: 60,
    now: () => clock,
    schedule(run, ms) {
      const timer = { at: clock + ms, run, cancelled: false }
      timers.push(timer)
      return () => (timer.cancelled = true)
    },
    search: (query, signal) =>
      new Promise((resolve, reject) => calls.push({ query, signal, answer: resolve, fail: () => reject(new Error("offline")) })),
    deliver: (query, found) => delivered.push([query, found]),
  })
  return {
    search,
    calls,
    delivered,
    queries: () => calls.map((call) => call.query),
    /** Moves the clock, firing the timers that fall due. */
    advance(ms: number) {
      clock += ms
      for (const timer of timers.filter((timer) => !timer.cancelled && timer.at <= clock)) {
        timer.cancelled = true
        timer.run()
      }
    },
    settle: () => new Promise((resolve) => setTimeout(resolve)),
  }
}

describe("the '@' file search", () => {
  it("searches a first key at once and keys typed close together once, for the last of them", async () => {
    const h = harness()
    h.search.request("")
    expect(h.queries()).toEqual([""])

    for (const query of ["r", "ro", "rou"]) {
      h.advance(20)
      h.search.request(query)
    }
    // The running search for "" is no longer wanted; the burst waits for a pause.
    expect(h.calls[0]!.signal.aborted).toBe(true)
    expect(h.queries()).toEqual([""])
    h.advance(59)
    expect(h.queries()).toEqual([""])
    h.advance(1)
    expect(h.queries()).toEqual(["", "rou"])

    h.calls[1]!.answer(["src/router.ts"])
    await h.settle()
    expect(h.delivered).toEqual([["rou", ["src/router.ts"]]])

    // A key after a pause longer than the interval searches at once again.
    h.advance(100)
    h.search.request("rout")
    expect(h.queries()).toEqual(["", "rou", "rout"])
  })

  it("never lets an older query's late answer replace a newer one's", async () => {
    const h = harness()
    h.search.request("a")
    h.advance(100)
    h.search.request("ab")
    const [older, newer] = h.calls
    expect(older!.signal.aborted).toBe(true)
    newer!.answer(["ab.ts"])
    // The older answer was already on its way when the abort came.
    older!.answer(["a.ts", "ab.ts"])
    await h.settle()
    expect(h.delivered).toEqual([["ab", ["ab.ts"]]])
  })

  it("answers a failed search with no paths", async () => {
    const h = harness()
    h.search.request("abc")
    h.calls[0]!.fail()
    await h.settle()
    expect(h.delivered).toEqual([["abc", []]])
  })

  it("drops what runs and what waits when the popover closes", async () => {
    const h = harness()
    h.search.request("a")
    h.advance(10)
    h.search.request("ab")
    h.search.cancel()
    h.advance(1_000)
    h.calls[0]!.answer(["a.ts"])
    await h.settle()
    expect(h.calls[0]!.signal.aborted).toBe(true)
    expect(h.queries()).toEqual(["a"])
    expect(h.delivered).toEqual([])

    // Opened again, its first key is searched at once.
    h.search.request("b")
    expect(h.queries()).toEqual(["a", "b"])
  })
})
