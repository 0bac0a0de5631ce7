import { describe, expect, it } from "vitest"
import { applyPath, backPath, emptyHistory, forwardPath, type NavigationHistory } from "./history"

function visit(paths: string[], start: NavigationHistory = emptyHistory()) {
  return paths.reduce(applyPath, start)
}

/** Goes back as the title bar does: the history moves, then the route reports the path. */
function back(history: NavigationHistory) {
  const step = backPath(history)
  if (!step) throw new Error("back impossible")
  return applyPath(step.history, step.path)
}

describe("title bar history", () => {
  it("starts at the root, or below it for a deeper first path", () => {
    expect(visit(["/"])).toEqual({ stack: ["/"], index: 0 })
    expect(visit(["/x"])).toEqual({ stack: ["/", "/x"], index: 1 })
    expect(backPath(visit(["/x"]))?.path).toBe("/")
  })

  it("drops the forward entries when a new path follows going back", () => {
    const history = applyPath(back(visit(["/", "/a", "/b"])), "/c")
    expect(history.stack).toEqual(["/", "/a", "/c"])
    expect(history.stack[history.index]).toBe("/c")
    expect(forwardPath(history)).toBeUndefined()
  })

  it("records nothing for the path that back or forward itself caused", () => {
    const wentBack = back(visit(["/", "/a", "/b"]))
    expect(wentBack).toEqual({ stack: ["/", "/a", "/b"], index: 1 })
    const step = forwardPath(wentBack)!
    expect(step.path).toBe("/b")
    expect(applyPath(step.history, step.path)).toEqual({ stack: ["/", "/a", "/b"], index: 2 })
  })

  it("ignores a repeat of the current path", () => {
    expect(visit(["/", "/a", "/a"]).stack).toEqual(["/", "/a"])
  })

  it("keeps the last 100 paths, so back is possible 99 times", () => {
    let history = visit(["/", ...Array.from({ length: 100 }, (_, index) => `/p${index}`)])
    expect(history.stack).toHaveLength(100)
    expect(history.stack[0]).toBe("/p0")
    let steps = 0
    while (backPath(history)) {
      history = back(history)
      steps++
    }
    expect(steps).toBe(99)
  })
})
