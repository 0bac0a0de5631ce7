import { type Accessor, createEffect, createSignal, on, onCleanup } from "solid-js"
import { createFollowBottom, type ScrollMeasure } from "./follow-bottom"

export type OverflowAnchor = "none" | "auto" | "dynamic"

export interface AutoScrollOptions {
  /** While true (and 300 ms after) growing content pulls the view to the bottom. */
  working: Accessor<boolean>
  onUserInteracted?: () => void
  /** Default "dynamic": "auto" while the user has scrolled away, "none" while following. */
  overflowAnchor?: OverflowAnchor
  /** Pixels from the bottom that still count as the bottom; default 10. */
  bottomThreshold?: number
}

export interface AutoScroll {
  scrollRef: (element: HTMLElement | undefined) => void
  contentRef: (element: HTMLElement | undefined) => void
  handleScroll: () => void
  handleInteraction: () => void
  pause: () => void
  resume: () => void
  scrollToBottom: () => void
  forceScrollToBottom: () => void
  userScrolled: Accessor<boolean>
}

export const SETTLE_MS = 300

function measure(element: HTMLElement): ScrollMeasure {
  return { scrollTop: element.scrollTop, scrollHeight: element.scrollHeight, clientHeight: element.clientHeight }
}

/** Whether the event target sits inside a nested scroller (`data-scrollable`) other than `root`. */
function insideNestedScroller(target: EventTarget | null, root: HTMLElement): boolean {
  if (!(target instanceof Element)) return false
  const nested = target.closest("[data-scrollable]")
  return nested !== null && nested !== root && root.contains(nested)
}

/**
 * Keeps a scrolling element pinned to its bottom while content grows, stops when the user scrolls
 * up or clicks into the content while it works, and resumes at the bottom or on request.
 */
export function createAutoScroll(options: AutoScrollOptions): AutoScroll {
  const [userScrolled, setUserScrolled] = createSignal(false)
  const [scrollElement, setScrollElement] = createSignal<HTMLElement>()
  const [settling, setSettling] = createSignal(false)
  const follow = createFollowBottom({
    bottomThreshold: options.bottomThreshold,
    onUserScrolled: () => options.onUserInteracted?.(),
  })
  let content: HTMLElement | undefined
  let observer: ResizeObserver | undefined
  let settleTimer: ReturnType<typeof setTimeout> | undefined

  const sync = () => setUserScrolled(follow.userScrolled)
  const apply = (top: number | undefined) => {
    const element = scrollElement()
    if (top !== undefined && element) element.scrollTop = top
  }
  const run = (step: (m: ScrollMeasure) => number | undefined | void) => {
    const element = scrollElement()
    if (!element) return
    apply(step(measure(element)) ?? undefined)
    sync()
  }

  createEffect(() => {
    follow.active = options.working() || settling()
  })

  const onWheel = (event: WheelEvent) => {
    const element = scrollElement()
    if (!element) return
    follow.wheel(measure(element), event.deltaY, insideNestedScroller(event.target, element))
    sync()
  }
  createEffect(() => {
    const element = scrollElement()
    if (!element) return
    element.addEventListener("wheel", onWheel, { passive: true })
    onCleanup(() => element.removeEventListener("wheel", onWheel))
  })

  // The view itself can change height (a panel opens below it): at the bottom, its old scroll
  // position would then leave the newest content below the fold, and no scroll event says so.
  createEffect(() => {
    const element = scrollElement()
    if (!element || typeof ResizeObserver === "undefined") return
    // The first notice, which comes once the view is laid out, gives the height to compare with:
    // reading it here would force a layout of content that is still being built.
    let height: number | undefined
    const viewObserver = new ResizeObserver(() => {
      const now = element.clientHeight
      const was = height
      height = now
      if (was === undefined || now === was) return
      if (!follow.active || follow.userScrolled) return
      run((m) => follow.resized(m))
    })
    viewObserver.observe(element)
    onCleanup(() => viewObserver.disconnect())
  })

  createEffect(() => {
    const element = scrollElement()
    if (!element) return
    const anchor = options.overflowAnchor ?? "dynamic"
    const value = anchor === "dynamic" ? (userScrolled() ? "auto" : "none") : anchor
    element.style.setProperty("overflow-anchor", value)
  })

  createEffect(
    on(options.working, (working, was) => {
      if (working) {
        clearTimeout(settleTimer)
        setSettling(false)
        follow.active = true
        if (!follow.userScrolled) run((m) => follow.scrollToBottom(m, true))
      } else if (was) {
        setSettling(true)
        follow.active = true
        clearTimeout(settleTimer)
        settleTimer = setTimeout(() => setSettling(false), SETTLE_MS)
      }
    }),
  )

  onCleanup(() => {
    clearTimeout(settleTimer)
    observer?.disconnect()
  })

  return {
    scrollRef: (element) => setScrollElement(element),
    contentRef(element) {
      observer?.disconnect()
      content = element
      if (!content || typeof ResizeObserver === "undefined") return
      observer = new ResizeObserver(() => {
        // Idle and at the bottom, growth changes nothing: skip the measurement (a layout read).
        if (!follow.active && !follow.userScrolled) return
        run((m) => follow.resized(m))
      })
      observer.observe(content)
    },
    handleScroll: () => run((m) => follow.scrolled(m)),
    handleInteraction: () => run((m) => follow.interacted(m)),
    pause: () => run((m) => follow.pause(m)),
    resume() {
      follow.clear()
      run((m) => follow.scrollToBottom(m, true))
    },
    scrollToBottom: () => run((m) => follow.scrollToBottom(m, false)),
    forceScrollToBottom: () => run((m) => follow.scrollToBottom(m, true)),
    userScrolled,
  }
}
