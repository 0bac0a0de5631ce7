import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import { createStatusDebounce } from "./status-debounce"

describe("status debounce", () => {
  beforeEach(() => vi.useFakeTimers({ now: 0 }))
  afterEach(() => vi.useRealTimers())

  function setup(initial: string) {
    let current = initial
    const shown: Array<[number, string]> = []
    const debounce = createStatusDebounce({ initial, read: () => current, show: (s) => shown.push([Date.now(), s]) })
    const set = (value: string) => {
      current = value
      debounce.update(value)
    }
    return { set, shown, debounce }
  }

  it("shows a change at once when the last one is old, and the next one 2,500 ms after it", () => {
    const { set, shown } = setup("")
    vi.advanceTimersByTime(3000)
    set("Reading")
    vi.advanceTimersByTime(1000)
    set("Editing")
    vi.advanceTimersByTime(1499)
    expect(shown).toEqual([[3000, "Reading"]])
    vi.advanceTimersByTime(1)
    expect(shown).toEqual([
      [3000, "Reading"],
      [5500, "Editing"],
    ])
  })

  it("shows the status current when the held change comes due, even an empty one", () => {
    const { set, shown } = setup("Thinking")
    vi.advanceTimersByTime(500)
    set("Reading")
    vi.advanceTimersByTime(500)
    set("Editing")
    set("")
    vi.advanceTimersByTime(1500)
    expect(shown).toEqual([[2500, ""]])
  })

  it("never starts a change with an empty status, and stops with the turn", () => {
    const { set, shown, debounce } = setup("Thinking")
    vi.advanceTimersByTime(5000)
    set("")
    expect(shown).toEqual([])
    set("Reading")
    vi.advanceTimersByTime(100)
    set("Editing")
    debounce.dispose()
    vi.advanceTimersByTime(5000)
    expect(shown).toEqual([[5000, "Reading"]])
  })
})
