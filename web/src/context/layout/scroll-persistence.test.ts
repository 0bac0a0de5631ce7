import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import { createScrollPersistence, type ScrollPositions } from "./scroll-persistence"

function setup(stored: Record<string, ScrollPositions> = {}) {
  const flushed: [string, ScrollPositions][] = []
  const scroll = createScrollPersistence({
    debounceMs: 250,
    getSnapshot: (key) => stored[key],
    onFlush: (key, positions) => flushed.push([key, positions]),
  })
  return { scroll, flushed }
}

describe("createScrollPersistence", () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  it("answers stored positions, and writes a change once after the last one settles", () => {
    const { scroll, flushed } = setup({ k: { review: { x: 0, y: 40 } } })
    expect(scroll.scroll("k", "review")).toEqual({ x: 0, y: 40 })
    scroll.setScroll("k", "review", { x: 0, y: 50 })
    vi.advanceTimersByTime(200)
    scroll.setScroll("k", "review", { x: 0, y: 60 })
    vi.advanceTimersByTime(249)
    expect(flushed).toEqual([])
    expect(scroll.scroll("k", "review")).toEqual({ x: 0, y: 60 })
    vi.advanceTimersByTime(1)
    expect(flushed).toEqual([["k", { review: { x: 0, y: 60 } }]])
  })

  it("writes nothing for the position it already holds", () => {
    const { scroll, flushed } = setup({ k: { a: { x: 1, y: 2 } } })
    scroll.setScroll("k", "a", { x: 1, y: 2 })
    vi.advanceTimersByTime(1000)
    scroll.flushAll()
    expect(flushed).toEqual([])
  })

  it("flushes every waiting key at once, each once", () => {
    const { scroll, flushed } = setup()
    scroll.setScroll("a", "p", { x: 0, y: 1 })
    scroll.setScroll("b", "p", { x: 0, y: 2 })
    scroll.flushAll()
    expect(flushed.map(([key]) => key)).toEqual(["a", "b"])
    vi.advanceTimersByTime(1000)
    expect(flushed).toHaveLength(2)
  })

  it("drops unflushed positions on dispose, and a dropped key reads the store again", () => {
    const stored: Record<string, ScrollPositions> = { k: { a: { x: 0, y: 5 } } }
    const { scroll, flushed } = setup(stored)
    scroll.setScroll("k", "a", { x: 0, y: 9 })
    scroll.dispose()
    vi.advanceTimersByTime(1000)
    expect(flushed).toEqual([])
    expect(scroll.cache.has("k")).toBe(false)
    expect(scroll.scroll("k", "a")).toEqual({ x: 0, y: 5 })
  })
})
