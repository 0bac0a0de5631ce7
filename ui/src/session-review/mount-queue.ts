// Which expanded files draw their diff next. Files that came within reach of the viewport wait
// here; each frame draws the ones nearest the view until a time budget is spent (at least one), so
// "Expand all" or a fast scroll fills the visible screen first and never holds the page for long.

import { timed } from "../diff/timing"

export interface MountRequest {
  /** Pixels between the file and the visible area; 0 when it shows. */
  distance(): number
  mount(): void
}

export interface MountQueue {
  /** Queues a file; answers a function that withdraws it if it has not been drawn yet. */
  add(request: MountRequest): () => void
  dispose(): void
}

export interface MountQueueOptions {
  /** Milliseconds of drawing per frame. */
  budget?: number
  now?: () => number
  /** Runs a callback at the next frame; answers a function that cancels it. */
  frame?: (run: () => void) => () => void
}

const animationFrame = (run: () => void) => {
  const id = requestAnimationFrame(run)
  return () => cancelAnimationFrame(id)
}

/** The gap between a box and the visible area, both as page coordinates of their top and bottom. */
export function distanceToView(box: { top: number; bottom: number }, view: { top: number; bottom: number }): number {
  if (box.bottom < view.top) return view.top - box.bottom
  if (box.top > view.bottom) return box.top - view.bottom
  return 0
}

export function createMountQueue(options: MountQueueOptions = {}): MountQueue {
  const budget = options.budget ?? 8
  const now = options.now ?? (() => performance.now())
  const frame = options.frame ?? animationFrame
  const waiting = new Set<MountRequest>()
  let cancel: (() => void) | undefined

  const schedule = () => {
    if (!cancel && waiting.size > 0) cancel = frame(run)
  }

  function run() {
    timed("review.mounts", mountNearest)
  }

  function mountNearest() {
    cancel = undefined
    const start = now()
    const nearest = [...waiting]
      .map((request) => ({ request, distance: request.distance() }))
      .sort((a, b) => a.distance - b.distance)
    for (const { request } of nearest) {
      // Drawing one file may withdraw another (a list change): skip what left meanwhile.
      if (!waiting.delete(request)) continue
      request.mount()
      if (now() - start >= budget) break
    }
    schedule()
  }

  return {
    add(request) {
      waiting.add(request)
      schedule()
      return () => void waiting.delete(request)
    },
    dispose() {
      cancel?.()
      cancel = undefined
      waiting.clear()
    },
  }
}
