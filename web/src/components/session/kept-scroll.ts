// Putting a pane's kept scroll position back: when the pane opens, and again as its content grows
// tall enough to reach it, until the person scrolls. After that, content drawn later must not pull
// the view back to the position that was saved a frame earlier.

import type { ScrollPosition } from "../../context/layout"

export interface Scrolled {
  scrollTop: number
  scrollLeft: number
}

export interface KeptScroll {
  /** Puts the kept position back, unless the person has scrolled since the pane (re)opened. */
  restore(): void
  /** Reports a scroll event: one the restore did not cause ends the restoring. */
  scrolled(): void
  /** Restores again from now on (new content for the pane). */
  rearm(): void
}

export function createKeptScroll(element: () => Scrolled | undefined, kept: () => ScrollPosition | undefined): KeptScroll {
  let restoring = true
  let placed: ScrollPosition | undefined
  return {
    restore() {
      const target = element()
      const position = kept()
      if (!restoring || !target || !position) return
      if (target.scrollTop !== position.y) target.scrollTop = position.y
      if (target.scrollLeft !== position.x) target.scrollLeft = position.x
      // Read back: the element keeps the position within what it can reach.
      placed = { x: target.scrollLeft, y: target.scrollTop }
    },
    scrolled() {
      const target = element()
      if (!restoring || !target) return
      if (target.scrollTop !== placed?.y || target.scrollLeft !== placed?.x) restoring = false
    },
    rearm() {
      restoring = true
      placed = undefined
    },
  }
}
