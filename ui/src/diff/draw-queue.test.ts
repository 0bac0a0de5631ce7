import { describe, expect, it } from "vitest"
import { createDrawQueue } from "./draw-queue"

/** A queue whose frames run by hand. */
function setup() {
  let next: (() => void) | undefined
  const drawn: string[] = []
  const queue = createDrawQueue((run) => {
    next = run
    return () => (next = undefined)
  })
  const frame = () => {
    const run = next
    next = undefined
    run?.()
    return drawn.splice(0)
  }
  const draw = (name: string) => () => void drawn.push(name)
  return { queue, frame, draw, scheduled: () => next !== undefined }
}

describe("the draw queue of large diffs", () => {
  it("draws one diff a frame, in the order they arrived, and skips withdrawn ones", () => {
    const { queue, frame, draw, scheduled } = setup()
    queue.add(draw("first"))
    const withdraw = queue.add(draw("second"))
    queue.add(draw("third"))
    expect(frame()).toEqual(["first"])
    withdraw()
    expect(frame()).toEqual(["third"])
    expect(scheduled()).toBe(false)
  })

  it("a draw that queues another leaves it for the next frame", () => {
    const { queue, frame, draw } = setup()
    queue.add(() => void queue.add(draw("later")))
    expect(frame()).toEqual([])
    expect(frame()).toEqual(["later"])
  })

  it("draws nothing once disposed", () => {
    const { queue, frame, draw, scheduled } = setup()
    queue.add(draw("first"))
    queue.dispose()
    expect(scheduled()).toBe(false)
    expect(frame()).toEqual([])
  })
})
