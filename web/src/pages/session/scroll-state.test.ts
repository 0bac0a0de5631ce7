import { describe, expect, it } from "vitest"
import { createScrollStateUpdater, gestureBelongsTo, measureScrollState, nearEnd } from "./scroll-state"

describe("the column's scroll state", () => {
  it.each([
    { name: "content that fits", m: { scrollTop: 0, scrollHeight: 500, clientHeight: 500 }, overflow: false, bottom: true },
    { name: "one pixel more than fits", m: { scrollTop: 0, scrollHeight: 501, clientHeight: 500 }, overflow: false, bottom: true },
    { name: "two pixels more, at the top", m: { scrollTop: 0, scrollHeight: 502, clientHeight: 500 }, overflow: true, bottom: true },
    { name: "2 px above the end", m: { scrollTop: 498, scrollHeight: 1000, clientHeight: 500 }, overflow: true, bottom: true },
    { name: "3 px above the end", m: { scrollTop: 497, scrollHeight: 1000, clientHeight: 500 }, overflow: true, bottom: false },
  ])("$name: overflow $overflow, bottom $bottom", ({ m, overflow, bottom }) => {
    expect(measureScrollState(m)).toEqual({ overflow, bottom })
  })

  it.each([
    { distance: 9, near: true },
    { distance: 10, near: false },
  ])("the prompt dock keeps the bottom within 10 px: $distance px → $near", ({ distance, near }) => {
    expect(nearEnd({ scrollHeight: 1000, clientHeight: 400, scrollTop: 600 - distance })).toBe(near)
  })

  it("measures once per frame, the last element given, and writes only a change", () => {
    const frames: Array<() => void> = []
    let state = { overflow: false, bottom: true }
    const writes: unknown[] = []
    const updater = createScrollStateUpdater({
      current: () => state,
      write(next) {
        state = next
        writes.push(next)
      },
      requestFrame: (callback) => frames.push(callback),
    })
    const column = (scrollTop: number) =>
      ({ scrollTop, scrollHeight: 1000, clientHeight: 500 }) as unknown as HTMLElement
    updater.scheduleScrollState(column(0))
    updater.scheduleScrollState(column(500))
    expect(frames).toHaveLength(1)
    frames.shift()!()
    expect(writes).toEqual([{ overflow: true, bottom: true }])
    updater.scheduleScrollState(column(499))
    frames.shift()!()
    expect(writes).toHaveLength(1)
  })
})

describe("whose gesture a scroll is", () => {
  it("belongs to the column unless it starts in a nested scroller, and to nothing without a column", () => {
    document.body.innerHTML = `<div id="column" data-scrollable><p id="text"></p><pre data-scrollable><code id="code"></code></pre></div>`
    const column = document.getElementById("column")!
    expect(gestureBelongsTo(column, document.getElementById("text"))).toBe(true)
    expect(gestureBelongsTo(column, column)).toBe(true)
    expect(gestureBelongsTo(column, undefined)).toBe(true)
    expect(gestureBelongsTo(column, document.getElementById("code"))).toBe(false)
    expect(gestureBelongsTo(undefined, column)).toBe(false)
  })
})
