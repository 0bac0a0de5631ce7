// Figures of the large-file modes of the fixture page (?big=N, ?changes=N): times from mount to the
// first drawn lines, to onRendered and to highlighting, frame gaps while mounting, and frame times
// while scrolling. Read by bench/code-views.

export interface MountFigures {
  firstLines?: number
  rendered?: number
  highlighted?: number
  longestFrame: number
  longestTask?: number
}

export interface ScrollFigures {
  frames: number
  p95: number
  longest: number
}

declare global {
  interface Window {
    codeViewsBench: { mount: MountFigures; start: number; scroll: (frames: number) => Promise<ScrollFigures> }
  }
}

function shadowOf(kind: string): ShadowRoot | null | undefined {
  return document.querySelector(`[data-component="${kind}"] diffs-container`)?.shadowRoot
}

export function startMountFigures(kind: "code" | "diff") {
  const start = performance.now()
  const mount: MountFigures = { longestFrame: 0 }
  window.codeViewsBench = { mount, start, scroll }
  try {
    const observer = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) mount.longestTask = Math.max(mount.longestTask ?? 0, entry.duration)
    })
    observer.observe({ type: "longtask", buffered: true })
  } catch {
    // No long-task timing in this web view: the longest frame gap stands in for it.
  }
  let last = performance.now()
  const watch = (now: number) => {
    mount.longestFrame = Math.max(mount.longestFrame, now - last)
    last = now
    const root = shadowOf(kind)
    if (mount.firstLines === undefined && root?.querySelector("[data-line]")) mount.firstLines = now - start
    if (mount.highlighted === undefined && root?.querySelector('[data-line] span[style*="--syntax"]'))
      mount.highlighted = now - start
    if (mount.highlighted === undefined || mount.rendered === undefined) requestAnimationFrame(watch)
  }
  requestAnimationFrame(watch)
  return () => {
    mount.rendered ??= performance.now() - start
  }
}

/** Scrolls the page down by a screen's third each frame and times the frames. */
function scroll(frames: number): Promise<ScrollFigures> {
  window.scrollTo(0, 0)
  const gaps: number[] = []
  return new Promise((done) => {
    let last = performance.now()
    const step = (now: number) => {
      gaps.push(now - last)
      last = now
      window.scrollBy(0, Math.round(window.innerHeight / 3))
      if (gaps.length < frames) requestAnimationFrame(step)
      else {
        const sorted = [...gaps.slice(1)].sort((a, b) => a - b)
        done({
          frames: sorted.length,
          p95: sorted[Math.floor(sorted.length * 0.95)] ?? 0,
          longest: sorted[sorted.length - 1] ?? 0,
        })
      }
    }
    requestAnimationFrame(step)
  })
}
