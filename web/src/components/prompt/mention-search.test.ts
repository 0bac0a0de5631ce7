import { describe, expect, it } from "vitest"
import { createMentionSearch } from "./mention-search"

/** A search whose answers the test gives by hand. */
function harness() {
  const calls: Array<{ query: string; signal: AbortSignal; answer: (paths: string[]) => void; fail: () => void }> = []
  const delivered: Array<[string, readonly string[]]> = []
  const search = createMentionSearch({
    search: (query, signal) =>
      new Promise((resolve, reject) => calls.push({ query, signal, answer: resolve, fail: () => reject(new Error("offline")) })),
    deliver: (query, found) => delivered.push([query, found]),
  })
  return {
    search,
    calls,
    delivered,
    queries: () => calls.map((call) => call.query),
    settle: () => new Promise((resolve) => setTimeout(resolve)),
  }
}

describe("the '@' file search", () => {
  it("searches at once when idle, and of the keys typed meanwhile only the newest, when the running one ends", async () => {
    const h = harness()
    h.search.request("r")
    expect(h.queries()).toEqual(["r"])

    for (const query of ["ro", "rou", "rout"]) h.search.request(query)
    expect(h.queries()).toEqual(["r"])
    // The running search is not aborted (the next one starts when it ends), but its answer is
    // stale: it never shows, not even before the newer one's.
    expect(h.calls[0]!.signal.aborted).toBe(false)
    h.calls[0]!.answer(["src/r.ts"])
    await h.settle()
    expect(h.queries()).toEqual(["r", "rout"])
    expect(h.delivered).toEqual([])

    h.calls[1]!.answer(["src/router.ts"])
    await h.settle()
    expect(h.delivered).toEqual([["rout", ["src/router.ts"]]])

    // Idle again: the next key is searched at once.
    h.search.request("route")
    expect(h.queries()).toEqual(["r", "rout", "route"])
  })

  it("delivers the running answer when the query comes back to it", async () => {
    const h = harness()
    h.search.request("ab")
    h.search.request("a")
    h.search.request("ab")
    h.calls[0]!.answer(["ab.ts"])
    await h.settle()
    expect(h.queries()).toEqual(["ab"])
    expect(h.delivered).toEqual([["ab", ["ab.ts"]]])
  })

  it("answers a failed newest search with no paths, and a failed stale one starts the newest", async () => {
    const h = harness()
    h.search.request("a")
    h.search.request("ab")
    h.calls[0]!.fail()
    await h.settle()
    expect(h.queries()).toEqual(["a", "ab"])
    h.calls[1]!.fail()
    await h.settle()
    expect(h.delivered).toEqual([["ab", []]])
  })

  it("aborts what runs and drops what waits when the popover closes", async () => {
    const h = harness()
    h.search.request("a")
    h.search.request("ab")
    h.search.cancel()
    expect(h.calls[0]!.signal.aborted).toBe(true)
    h.calls[0]!.answer(["a.ts"])
    await h.settle()
    expect(h.queries()).toEqual(["a"])
    expect(h.delivered).toEqual([])

    // Opened again, its first key is searched at once.
    h.search.request("b")
    expect(h.queries()).toEqual(["a", "b"])
  })
})
