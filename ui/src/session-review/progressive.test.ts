import { createRoot, createSignal } from "solid-js"
import { describe, expect, it } from "vitest"
import { createProgressiveCount } from "./progressive"

/** A count whose frames run by hand. */
function setup(total: number) {
  const frames: Array<() => void> = []
  const [size, setSize] = createSignal(total)
  let dispose = () => {}
  const count = createRoot((done) => {
    dispose = done
    return createProgressiveCount(size, { first: 3, step: 2, frame: (run) => (frames.push(run), () => frames.splice(frames.indexOf(run), 1)) })
  })
  const tick = () => frames.shift()?.()
  return { count, tick, frames, setSize, dispose: () => dispose() }
}

describe("createProgressiveCount", () => {
  it("draws the first rows at once, then a step per frame until all are drawn", () => {
    const list = setup(8)
    const seen = [list.count()]
    while (list.frames.length > 0) {
      list.tick()
      seen.push(list.count())
    }
    expect(seen).toEqual([3, 5, 7, 8])
  })

  it("asks for no frame when the list is short, and resumes when it grows", () => {
    const list = setup(2)
    expect([list.count(), list.frames.length]).toEqual([2, 0])
    list.setSize(6)
    expect(list.count()).toBe(3)
    list.tick()
    list.tick()
    expect([list.count(), list.frames.length]).toEqual([6, 0])
  })

  it("cancels its frame when disposed", () => {
    const list = setup(10)
    expect(list.frames).toHaveLength(1)
    list.dispose()
    expect(list.frames).toHaveLength(0)
  })
})
