// Windowed diffs in one scroller share one virtualizer. Each virtualizer listens to the scroll,
// measures every diff it holds and corrects the scroll position once a frame; with one per diff,
// a review of twenty large files measured the whole page twenty times a frame (each correction
// invalidating the layout the next one reads). Shared, that is one pass for all of them.

import { Virtualizer } from "@pierre/diffs"
import { WINDOW_METRICS } from "../code/windowing"
import { timeMethod } from "./timing"

/** What the shared registry needs of a virtualizer. */
export interface SharedVirtualizer {
  setup(root: HTMLElement | Document): void
  cleanUp(): void
}

export interface VirtualizerLease<V> {
  virtualizer: V
  /** Gives the virtualizer back; the last holder's release stops it. Repeated calls do nothing. */
  release(): void
}

type Root = HTMLElement | Document

export interface VirtualizerRegistry<V extends SharedVirtualizer> {
  lease(root: Root): VirtualizerLease<V>
}

export function createVirtualizerRegistry<V extends SharedVirtualizer>(create: () => V): VirtualizerRegistry<V> {
  const held = new Map<Root, { virtualizer: V; holders: number }>()
  return {
    lease(root) {
      let entry = held.get(root)
      if (!entry) {
        const virtualizer = create()
        virtualizer.setup(root)
        entry = { virtualizer, holders: 0 }
        held.set(root, entry)
      }
      entry.holders++
      const mine = entry
      let released = false
      return {
        virtualizer: mine.virtualizer,
        release() {
          if (released) return
          released = true
          if (--mine.holders > 0) return
          mine.virtualizer.cleanUp()
          if (held.get(root) === mine) held.delete(root)
        },
      }
    },
  }
}

/**
 * Pixels of rows drawn beyond each edge of the view. Less than a single file's view draws: a
 * review's first window of a large diff is drawn while other files draw too, and in WebKit each
 * row of that window costs; the window follows the scroll each frame, before it paints.
 */
export const DIFF_OVERSCROLL = 600

/**
 * The windowed diffs' size estimates: a window grows and moves in blocks of 25 rows rather than
 * 50, so the first window of a large diff and each step of a scroll draw fewer rows at once.
 */
export const DIFF_WINDOW_METRICS = { ...WINDOW_METRICS, hunkLineCount: 25 }

const registry = createVirtualizerRegistry(() => {
  const virtualizer = new Virtualizer({ overscrollSize: DIFF_OVERSCROLL })
  timeMethod(virtualizer, "computeRenderRangeAndEmit", "virtualizer.pass")
  timeMethod(virtualizer, "handleIntersectionChange", "virtualizer.intersection")
  return virtualizer
})

/** The page's virtualizer for a scroller (the document when the view does not scroll inside one). */
export function leaseVirtualizer(root: Root): VirtualizerLease<Virtualizer> {
  return registry.lease(root)
}
