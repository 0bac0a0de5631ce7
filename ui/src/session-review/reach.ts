// Which of the review's items are within reach of its viewport: one observer for the whole list,
// so expanding hundreds of files watches them for the cost of one, and an item builds its body
// (and then its diff) only once it comes near the view.

import { timed } from "../diff/timing"

export type ReachListener = (near: boolean) => void

export interface ReachWatcher {
  /** Reports whether `element` is within reach now (at the next frame) and whenever that changes. */
  watch(element: Element, listener: ReachListener): () => void
  dispose(): void
}

/** How far beyond the visible area an item counts as near. */
export const REACH_MARGIN = 1200

export function createReachWatcher(root: () => Element | undefined): ReachWatcher {
  const listeners = new Map<Element, ReachListener>()
  let observer: IntersectionObserver | undefined

  const observerFor = () => {
    observer ??= new IntersectionObserver(
      (entries) =>
        timed("review.reach", () => {
          for (const entry of entries) listeners.get(entry.target)?.(entry.isIntersecting)
        }),
      { root: root() ?? null, rootMargin: `${REACH_MARGIN}px 0px` },
    )
    return observer
  }

  return {
    watch(element, listener) {
      // Without an observer (outside a browser) everything counts as near.
      if (typeof IntersectionObserver === "undefined") {
        listener(true)
        return () => {}
      }
      listeners.set(element, listener)
      observerFor().observe(element)
      return () => {
        if (listeners.get(element) !== listener) return
        listeners.delete(element)
        observer?.unobserve(element)
      }
    },
    dispose() {
      observer?.disconnect()
      observer = undefined
      listeners.clear()
    },
  }
}
