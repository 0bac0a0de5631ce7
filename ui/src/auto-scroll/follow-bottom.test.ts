import { describe, expect, it, vi } from "vitest"
import { createFollowBottom, type ScrollMeasure } from "./follow-bottom"

const at = (scrollTop: number, scrollHeight = 1000, clientHeight = 200): ScrollMeasure => ({
  scrollTop,
  scrollHeight,
  clientHeight,
})

function setup() {
  let now = 0
  const onUserScrolled = vi.fn()
  const follow = createFollowBottom({ now: () => now, onUserScrolled })
  follow.active = true
  return { follow, onUserScrolled, tick: (ms: number) => (now += ms) }
}

describe("follow the bottom", () => {
  it("scrolls to the reachable bottom and keeps following when content grows before its scroll event", () => {
    const { follow } = setup()
    expect(follow.resized(at(0))).toBe(800)
    // More content arrived before the scroll event: the event still lands on the marked top.
    expect(follow.scrolled(at(800, 1400))).toBe(1200)
    expect(follow.userScrolled).toBe(false)
  })

  it("takes a scroll far from its mark, or after 250 ms, for the user's", () => {
    const cases: Array<[string, number, number, boolean]> = [
      ["own scroll within 2 px", 0, 798, false],
      ["3 px off the mark", 0, 797, true],
      ["too late", 250, 800, true],
    ]
    for (const [name, wait, top, paused] of cases) {
      const { follow, tick } = setup()
      follow.resized(at(0))
      tick(wait)
      follow.scrolled(at(top, 1400))
      expect(follow.userScrolled, name).toBe(paused)
    }
  })

  it("pauses on an upward wheel, never on a downward one or over a nested scroller, and resumes near the bottom", () => {
    const { follow, onUserScrolled } = setup()
    follow.wheel(at(800), 40, false)
    follow.wheel(at(800), -40, true)
    expect(follow.userScrolled).toBe(false)
    follow.wheel(at(800), -40, false)
    follow.wheel(at(700), -40, false)
    expect(follow.userScrolled).toBe(true)
    expect(onUserScrolled).toHaveBeenCalledTimes(1)
    expect(follow.resized(at(700, 1200))).toBeUndefined()
    expect(follow.scrollToBottom(at(700, 1200), false)).toBeUndefined()
    follow.scrolled(at(791))
    expect(follow.userScrolled).toBe(false)
  })

  it("never stays paused when the content fits", () => {
    const { follow } = setup()
    follow.pause(at(0, 201))
    follow.wheel(at(0, 150), -40, false)
    follow.interacted(at(0, 150))
    expect(follow.userScrolled).toBe(false)
  })

  it("follows only while active, unless forced, and does nothing within 2 px of the bottom", () => {
    const { follow } = setup()
    follow.active = false
    expect(follow.resized(at(0))).toBeUndefined()
    follow.interacted(at(0))
    expect(follow.userScrolled).toBe(false)
    follow.pause(at(0))
    expect(follow.scrollToBottom(at(0), true)).toBe(800)
    expect(follow.userScrolled).toBe(false)
    expect(follow.scrollToBottom(at(799), true)).toBeUndefined()
  })
})
