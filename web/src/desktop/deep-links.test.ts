import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import { DEEP_LINK_EVENTS, type DeepLinkSources, emitDeepLinks, listenForDeepLinks } from "./deep-links"

type Source = "event" | "startup" | "current"
interface Delivery {
  at: number
  source: Source
  urls: string[]
}

/** Runs the hub over scripted sources; answers the batches it emitted. */
async function run(deliveries: Delivery[]): Promise<string[][]> {
  let handler: (urls: string[]) => void = () => {}
  const startup: string[][] = []
  let current: string[] = []
  const sources: DeepLinkSources = {
    subscribe: async (h) => (handler = h),
    startup: async () => startup.shift() ?? [],
    current: async () => current,
  }
  const emitted: string[][] = []
  // "current" links are asked for once, at start: script them before the hub starts.
  current = deliveries.filter((d) => d.source === "current").flatMap((d) => d.urls)
  const stop = listenForDeepLinks({ sources, emit: (urls) => emitted.push(urls) })
  let clock = 0
  for (const delivery of deliveries.filter((d) => d.source !== "current")) {
    await vi.advanceTimersByTimeAsync(delivery.at - clock)
    clock = delivery.at
    if (delivery.source === "event") handler(delivery.urls)
    else {
      startup.push(delivery.urls)
      await vi.advanceTimersByTimeAsync(1_000) // the next poll picks it up
      clock += 1_000
    }
  }
  await vi.advanceTimersByTimeAsync(10)
  stop()
  return emitted
}

describe("deep-link hub", () => {
  beforeEach(() => vi.useFakeTimers({ now: 0 }))
  afterEach(() => vi.useRealTimers())

  it.each<{ name: string; deliveries: Delivery[]; emitted: string[][] }>([
    {
      name: "one link from the three sources within 3 s is emitted once",
      deliveries: [
        { at: 0, source: "current", urls: ["larkspan://open?x=1"] },
        { at: 100, source: "event", urls: ["larkspan://open?x=1"] },
        { at: 500, source: "startup", urls: ["larkspan://open?x=1"] },
      ],
      emitted: [["larkspan://open?x=1"]],
    },
    {
      name: "the same link again after 3.1 s is emitted again",
      deliveries: [
        { at: 0, source: "event", urls: ["ferncast://a"] },
        { at: 3_100, source: "event", urls: ["ferncast://a"] },
      ],
      emitted: [["ferncast://a"], ["ferncast://a"]],
    },
    {
      name: "blank links are never emitted",
      deliveries: [
        { at: 0, source: "event", urls: ["", "   "] },
        { at: 10, source: "startup", urls: [" \t "] },
      ],
      emitted: [],
    },
    {
      name: "a padded link and the bare one count as one, emitted as first seen",
      deliveries: [
        { at: 0, source: "event", urls: [" larkspan://x "] },
        { at: 10, source: "event", urls: ["larkspan://x"] },
      ],
      emitted: [[" larkspan://x "]],
    },
    {
      name: "current links of other schemes are left out",
      deliveries: [{ at: 0, source: "current", urls: ["https://example.com", "FERNCAST://b"] }],
      emitted: [["FERNCAST://b"]],
    },
  ])("$name", async ({ deliveries, emitted }) => {
    expect(await run(deliveries)).toEqual(emitted)
  })

  it("treats failing sources as empty and keeps polling", async () => {
    const startup = vi.fn().mockRejectedValueOnce(new Error("down")).mockResolvedValue(["larkspan://late"])
    const emitted: string[][] = []
    const stop = listenForDeepLinks({
      sources: { subscribe: () => Promise.reject(new Error("no")), startup, current: () => Promise.reject(new Error("no")) },
      emit: (urls) => emitted.push(urls),
    })
    await vi.advanceTimersByTimeAsync(1_050)
    stop()
    expect(emitted).toEqual([["larkspan://late"]])
  })
})

describe("emitDeepLinks", () => {
  afterEach(() => {
    delete window.__FERNCAST__
  })

  it("queues the links on the global and dispatches both window events", () => {
    window.__FERNCAST__ = { deepLinks: ["larkspan://old"] }
    const seen: [string, unknown][] = []
    const listeners = DEEP_LINK_EVENTS.map((name) => {
      const listener = (event: Event) => seen.push([name, (event as CustomEvent).detail])
      window.addEventListener(name, listener)
      return () => window.removeEventListener(name, listener)
    })
    emitDeepLinks(["larkspan://new"])
    for (const remove of listeners) remove()
    expect(window.__FERNCAST__.deepLinks).toEqual(["larkspan://old", "larkspan://new"])
    expect(seen).toEqual([
      ["larkspan:deep-link", { urls: ["larkspan://new"] }],
      ["ferncast:deep-link", { urls: ["larkspan://new"] }],
    ])
  })
})
