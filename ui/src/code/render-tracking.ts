// Knowing when a view has finished drawing: each render starts a generation, and work of an
// older generation is dropped.

export interface RenderTracker {
  /** Starts tracking a new render; any earlier one is abandoned. */
  start: (drawn: (root: ShadowRoot) => boolean, finished: () => void, settle: "frames" | "count") => void
  stop: () => void
  generation: () => number
}

function shadowOf(container: Element | null | undefined): ShadowRoot | null {
  return container?.querySelector("diffs-container")?.shadowRoot ?? null
}

/**
 * Tracks renders into `host`'s renderer container. "count": the view is done once `drawn` holds.
 * "frames": once drawn, the view is done after two quiet animation frames (a newer change restarts
 * the wait). Either way `finished` runs one frame after that.
 */
export function createRenderTracker(host: () => Element | undefined): RenderTracker {
  let generation = 0
  let observer: MutationObserver | undefined
  let frames: number[] = []

  const cancelFrames = () => {
    for (const frame of frames) cancelAnimationFrame(frame)
    frames = []
  }
  const stop = () => {
    observer?.disconnect()
    observer = undefined
    cancelFrames()
  }
  const frame = (callback: () => void) => {
    const id = requestAnimationFrame(() => {
      frames = frames.filter((other) => other !== id)
      callback()
    })
    frames.push(id)
  }

  const start: RenderTracker["start"] = (drawn, finished, settle) => {
    stop()
    const mine = ++generation
    const finish = () => {
      if (mine !== generation) return
      stop()
      frame(() => {
        if (mine === generation) finished()
      })
    }
    const quietThenFinish = () => {
      cancelFrames()
      frame(() => frame(() => finish()))
    }
    const check = () => {
      const root = shadowOf(host())
      if (!root) return false
      if (!drawn(root)) return true
      if (settle === "count") finish()
      else quietThenFinish()
      return true
    }

    if (typeof MutationObserver === "undefined") {
      const root = shadowOf(host())
      if (root && drawn(root)) {
        stop()
        finished()
      }
      return
    }

    const observeRoot = (root: ShadowRoot) => {
      observer?.disconnect()
      observer = new MutationObserver(() => {
        if (mine !== generation) return
        if (settle === "frames" && frames.length > 0) quietThenFinish()
        else check()
      })
      observer.observe(root, { childList: true, subtree: true, attributes: false })
    }

    const root = shadowOf(host())
    if (root) {
      observeRoot(root)
      check()
      return
    }
    const element = host()
    if (!element) return
    observer = new MutationObserver(() => {
      const appeared = shadowOf(host())
      if (!appeared || mine !== generation) return
      observeRoot(appeared)
      check()
    })
    observer.observe(element, { childList: true, subtree: true })
  }

  return { start, stop, generation: () => generation }
}
