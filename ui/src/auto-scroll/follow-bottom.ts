// The decisions of follow-the-bottom scrolling, apart from the page: fed measurements of the
// scrolling element and the clock, it answers where to scroll and whether the user has left the
// bottom. `createAutoScroll` applies them to a real element.

export interface ScrollMeasure {
  scrollTop: number
  scrollHeight: number
  clientHeight: number
}

/** How long after its own scroll the component still recognises the resulting scroll event. */
export const OWN_SCROLL_MS = 250
/** How close to the target an own scroll event must land. */
export const OWN_SCROLL_SLACK = 2
export const DEFAULT_BOTTOM_THRESHOLD = 10

export function canScroll(m: ScrollMeasure): boolean {
  return m.scrollHeight - m.clientHeight > 1
}

export function distanceFromBottom(m: ScrollMeasure): number {
  return m.scrollHeight - m.clientHeight - m.scrollTop
}

export interface FollowBottomOptions {
  bottomThreshold?: number
  now?: () => number
  /** Called when the user-scrolled flag turns on (the user left the bottom). */
  onUserScrolled?: () => void
}

export interface FollowBottom {
  readonly userScrolled: boolean
  /** Whether following pulls the view: working, or settling after work ended. */
  active: boolean
  /** The top to scroll to, or undefined when nothing should move; records the own-scroll mark. */
  scrollToBottom(m: ScrollMeasure, force: boolean): number | undefined
  pause(m: ScrollMeasure): void
  clear(): void
  /** A scroll event; answers a top when the view should keep following. */
  scrolled(m: ScrollMeasure): number | undefined
  /** The content changed size; answers a top when the view should follow. */
  resized(m: ScrollMeasure): number | undefined
  /** A wheel turn: pauses when upward and not over a nested scroller. */
  wheel(m: ScrollMeasure, deltaY: number, overNestedScroller: boolean): void
  /** A click inside the content pauses while active. */
  interacted(m: ScrollMeasure): void
}

export function createFollowBottom(options: FollowBottomOptions = {}): FollowBottom {
  const threshold = options.bottomThreshold ?? DEFAULT_BOTTOM_THRESHOLD
  const now = options.now ?? (() => performance.now())
  let userScrolled = false
  let mark: { top: number; at: number } | undefined

  const isOwnScroll = (m: ScrollMeasure) =>
    mark !== undefined && now() - mark.at < OWN_SCROLL_MS && Math.abs(m.scrollTop - mark.top) <= OWN_SCROLL_SLACK

  const self: FollowBottom = {
    get userScrolled() {
      return userScrolled
    },
    active: false,

    scrollToBottom(m, force) {
      if (force) userScrolled = false
      else if (!self.active || userScrolled) return undefined
      if (distanceFromBottom(m) < 2) return undefined
      // The reachable top, not the scroll height: the scroll event lands there, and a mark at the
      // scroll height would make every own scroll look like the user's.
      const target = m.scrollHeight - m.clientHeight
      mark = { top: target, at: now() }
      return target
    },

    pause(m) {
      if (!canScroll(m)) {
        userScrolled = false
        return
      }
      const was = userScrolled
      userScrolled = true
      if (!was) options.onUserScrolled?.()
    },

    clear() {
      userScrolled = false
    },

    scrolled(m) {
      if (!canScroll(m) || distanceFromBottom(m) < threshold) {
        userScrolled = false
        return undefined
      }
      if (!userScrolled && isOwnScroll(m)) return self.scrollToBottom(m, false)
      self.pause(m)
      return undefined
    },

    resized(m) {
      if (!canScroll(m)) {
        userScrolled = false
        return undefined
      }
      if (self.active && !userScrolled) return self.scrollToBottom(m, false)
      return undefined
    },

    wheel(m, deltaY, overNestedScroller) {
      if (deltaY >= 0 || overNestedScroller) return
      self.pause(m)
    },

    interacted(m) {
      if (self.active) self.pause(m)
    },
  }
  return self
}
