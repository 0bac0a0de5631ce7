import { describe, expect, it } from "vitest"
import { createMountQueue, distanceToView } from "./mount-queue"

/** A queue whose frames run by hand and whose clock moves by the cost of each mount. */
function setup(budget: number) {
  let clock = 0
  let next: (() => void) | undefined
  const mounted: string[] = []
  const queue = createMountQueue({
    budget,
    now: () => clock,
    frame: (run) => {
      next = run
      return () => (next = undefined)
    },
  })
  const file = (name: string, distance: number, cost: number) => ({
    distance: () => distance,
    mount: () => {
      clock += cost
      mounted.push(name)
    },
  })
  const frame = () => {
    const run = next
    next = undefined
    run?.()
    return [...mounted.splice(0)]
  }
  return { queue, file, frame, scheduled: () => next !== undefined }
}

describe("the review's mount queue", () => {
  it("draws the files nearest the view first, within the frame's budget but at least one", () => {
    const { queue, file, frame, scheduled } = setup(8)
    queue.add(file("far", 900, 3))
    queue.add(file("shown", 0, 3))
    queue.add(file("below", 200, 3))
    queue.add(file("slow", 100, 50))
    expect(frame()).toEqual(["shown", "slow"])
    expect(frame()).toEqual(["below", "far"])
    expect(scheduled()).toBe(false)
    queue.add(file("huge", 0, 500))
    queue.add(file("next", 0, 1))
    expect(frame()).toHaveLength(1)
  })

  it("never draws a withdrawn file, nor anything after being disposed", () => {
    const { queue, file, frame } = setup(100)
    const withdraw = queue.add(file("left", 0, 1))
    queue.add(file("stays", 10, 1))
    withdraw()
    expect(frame()).toEqual(["stays"])
    queue.add(file("late", 0, 1))
    queue.dispose()
    expect(frame()).toEqual([])
  })

  it.each([
    [{ top: 100, bottom: 200 }, 0],
    [{ top: -50, bottom: 10 }, 0],
    [{ top: 700, bottom: 900 }, 100],
    [{ top: -300, bottom: -20 }, 20],
  ])("measures the gap from %j to a view from 0 to 600 as %i", (box, gap) => {
    expect(distanceToView(box, { top: 0, bottom: 600 })).toBe(gap)
  })
})
