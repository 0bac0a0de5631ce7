import { describe, expect, it } from "vitest"
import { makeHighlight } from "./use-highlight"

describe("makeHighlight", () => {
  function tracked() {
    const log: string[] = []
    const highlight = makeHighlight(
      (option: string) => option,
      () => (option: string) => {
        log.push(`preview ${option}`)
        return () => log.push(`undo ${option}`)
      },
    )
    return { log, ...highlight }
  }

  it("previews a newly highlighted option after undoing the last one", () => {
    const { log, highlight } = tracked()
    highlight("nord")
    highlight("nord")
    highlight("dracula")
    expect(log).toEqual(["preview nord", "undo nord", "preview dracula"])
  })

  it("runs and forgets the clean-up on release", () => {
    const { log, highlight, release } = tracked()
    highlight("nord")
    release()
    release()
    highlight("nord")
    expect(log).toEqual(["preview nord", "undo nord", "preview nord"])
  })

  it("works without an onHighlight", () => {
    const { highlight, release } = makeHighlight((option: string) => option, () => undefined)
    expect(() => {
      highlight("a")
      release()
    }).not.toThrow()
  })
})
