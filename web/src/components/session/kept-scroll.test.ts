import { describe, expect, it } from "vitest"
import { createKeptScroll } from "./kept-scroll"

/** A scroller that, like the browser's, cannot go past its content. */
function scroller(max: { current: number }) {
  let top = 0
  return {
    get scrollTop() {
      return top
    },
    set scrollTop(value: number) {
      top = Math.max(0, Math.min(value, max.current))
    },
    scrollLeft: 0,
  }
}

describe("createKeptScroll", () => {
  it("restores as the content grows until the person scrolls, then never pulls the view back", () => {
    const max = { current: 500 }
    const element = scroller(max)
    let saved = { x: 0, y: 2000 }
    const kept = createKeptScroll(
      () => element,
      () => saved,
    )

    // Opened: the content is not tall enough yet; its own scroll event does not end the restoring.
    kept.restore()
    expect(element.scrollTop).toBe(500)
    kept.scrolled()
    // A diff drawn above makes it tall enough.
    max.current = 5000
    kept.restore()
    expect(element.scrollTop).toBe(2000)

    // The person scrolls on; the position saved a frame ago is behind the view.
    element.scrollTop = 2400
    kept.scrolled()
    saved = { x: 0, y: 2200 }
    kept.restore()
    expect(element.scrollTop).toBe(2400)

    // New content for the pane restores again.
    kept.rearm()
    kept.restore()
    expect(element.scrollTop).toBe(2200)
  })

  it("stops at the first scroll when there is nothing to restore", () => {
    const element = scroller({ current: 5000 })
    let saved: { x: number; y: number } | undefined
    const kept = createKeptScroll(
      () => element,
      () => saved,
    )
    kept.restore()
    element.scrollTop = 300
    kept.scrolled()
    saved = { x: 0, y: 100 }
    kept.restore()
    expect(element.scrollTop).toBe(300)
  })
})
