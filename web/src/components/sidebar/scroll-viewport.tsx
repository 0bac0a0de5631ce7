// The sidebar's scroll area as its session lists see it: its scroll offset and height, and a count
// that moves whenever the lists' places in it may have moved (a list grew, a section opened or
// closed, the sections were reordered), so each list measures its top again.
//
// A scroll reads the offset only. Positions are measured when the count moves, which happens in a
// resize observer's callback, where layout is already done: reading boxes on every scroll made
// each frame lay the sidebar out once per list (the rows drawn for the first list changed the
// layout the next list read).

import { type Accessor, createContext, createEffect, createSignal, type JSX, onCleanup, useContext } from "solid-js"
import { afterPaint } from "../layout/after-paint"
import { ROW_OVERSCAN } from "./row-window"

export interface ScrollViewport {
  element: Accessor<HTMLElement | undefined>
  setElement(element: HTMLElement): void
  /** The scroll offset, in CSS pixels. */
  top: Accessor<number>
  /** The visible height, in CSS pixels. */
  height: Accessor<number>
  /**
   * Rows the lists draw beyond each edge of the view: none until the first frame is painted, so
   * that the panel's first frame draws only the rows in view.
   */
  overscan: Accessor<number>
  /** Moves when the lists' places may have changed without a scroll. */
  layout: Accessor<number>
  /** Asks every list to measure its place again. */
  relayout(): void
  /** Calls `relayout` whenever the element changes its size, until the caller's owner goes. */
  watch(element: HTMLElement): void
}

export function createScrollViewport(): ScrollViewport {
  const [element, setElement] = createSignal<HTMLElement>()
  const [top, setTop] = createSignal(0)
  const [height, setHeight] = createSignal(0)
  const [layout, setLayout] = createSignal(0)
  const [overscan, setOverscan] = createSignal(0)
  onCleanup(afterPaint(() => setOverscan(ROW_OVERSCAN)))
  let scroller: HTMLElement | undefined
  const onScroll = () => setTop(scroller?.scrollTop ?? 0)
  const relayout = () => {
    setHeight(scroller?.clientHeight ?? 0)
    setTop(scroller?.scrollTop ?? 0)
    setLayout((count) => count + 1)
  }
  const observer = typeof ResizeObserver === "undefined" ? undefined : new ResizeObserver(() => relayout())
  onCleanup(() => observer?.disconnect())

  createEffect(() => {
    const current = element()
    if (!current) return
    scroller = current
    current.addEventListener("scroll", onScroll, { passive: true })
    observer?.observe(current)
    relayout()
    onCleanup(() => {
      current.removeEventListener("scroll", onScroll)
      observer?.unobserve(current)
      if (scroller === current) scroller = undefined
    })
  })

  function watch(target: HTMLElement) {
    if (!observer) return
    observer.observe(target)
    onCleanup(() => {
      observer.unobserve(target)
      relayout()
    })
  }

  return { element, setElement, top, height, overscan, layout, relayout, watch }
}

const ScrollViewportContext = createContext<ScrollViewport>()

export function ScrollViewportProvider(props: { value: ScrollViewport; children?: JSX.Element }) {
  return <ScrollViewportContext.Provider value={props.value}>{props.children}</ScrollViewportContext.Provider>
}

export function useScrollViewport(): ScrollViewport {
  const value = useContext(ScrollViewportContext)
  if (!value) throw new Error("useScrollViewport must be used within the sidebar panel")
  return value
}
