// Which scroll events of the timeline the user caused: the page's follow-the-bottom and scroll spy
// react only to marked gestures, never to scrolling that the page did itself.

import { shouldMarkBoundaryGesture, wheelDeltaPixels } from "./conversation"

export interface GestureTarget {
  onMarkScrollGesture: (target?: EventTarget | null) => void
  hasScrollGesture: () => boolean
  onScheduleScrollState: (element: HTMLElement) => void
  onAutoScrollHandleScroll: () => void
  onScrollSpyScroll: () => void
  isDesktop: boolean
}

/** The nested scroller (`data-scrollable`) under the target, when it is not the container. */
function nestedScroller(target: EventTarget | null, container: HTMLElement): HTMLElement | undefined {
  if (!(target instanceof Element)) return undefined
  const nested = target.closest<HTMLElement>("[data-scrollable]")
  return nested && nested !== container && container.contains(nested) ? nested : undefined
}

export function createScrollGestures(props: GestureTarget) {
  let touchY: number | undefined

  const judge = (container: HTMLElement, target: EventTarget | null, delta: number) => {
    const nested = nestedScroller(target, container)
    if (
      nested &&
      !shouldMarkBoundaryGesture({
        delta,
        scrollTop: nested.scrollTop,
        scrollHeight: nested.scrollHeight,
        clientHeight: nested.clientHeight,
      })
    )
      return
    props.onMarkScrollGesture(target)
  }

  return {
    onScroll(event: Event & { currentTarget: HTMLElement }) {
      props.onScheduleScrollState(event.currentTarget)
      if (!props.hasScrollGesture()) return
      props.onAutoScrollHandleScroll()
      props.onMarkScrollGesture(event.currentTarget)
      if (props.isDesktop) props.onScrollSpyScroll()
    },
    onPointerDown(event: PointerEvent & { currentTarget: HTMLElement }) {
      if (event.target === event.currentTarget) props.onMarkScrollGesture(event.currentTarget)
    },
    onWheel(event: WheelEvent & { currentTarget: HTMLElement }) {
      const delta = wheelDeltaPixels(event.deltaY, event.deltaMode, event.currentTarget.clientHeight)
      judge(event.currentTarget, event.target, delta)
    },
    onTouchStart(event: TouchEvent) {
      touchY = event.touches[0]?.clientY
    },
    onTouchMove(event: TouchEvent & { currentTarget: HTMLElement }) {
      const y = event.touches[0]?.clientY
      if (y === undefined) return
      const delta = touchY === undefined ? 0 : touchY - y
      touchY = y
      judge(event.currentTarget, event.target, delta)
    },
    onTouchEnd() {
      touchY = undefined
    },
  }
}
