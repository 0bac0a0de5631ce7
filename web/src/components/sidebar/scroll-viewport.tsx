// The sidebar's scroll area as its session lists see it: its scroll offset and height, and a count
// that moves whenever the lists' places in it may have moved (a list grew, a section opened or
// closed, the sections were reordered), so each list measures its top again.

import { type Accessor, createContext, createEffect, createSignal, type JSX, onCleanup, useContext } from "solid-js"

export interface ScrollView {
  top: number
  height: number
  /** Moves when the lists' places may have changed without a scroll. */
  layout: number
}

export interface ScrollViewport {
  element: Accessor<HTMLElement | undefined>
  setElement(element: HTMLElement): void
  view: Accessor<ScrollView>
  /** Asks every list to measure its place again. */
  relayout(): void
  /** Calls `relayout` whenever the element changes its size, until the caller's owner goes. */
  watch(element: HTMLElement): void
}

export function createScrollViewport(): ScrollViewport {
  const [element, setElement] = createSignal<HTMLElement>()
  const [view, setView] = createSignal<ScrollView>({ top: 0, height: 0, layout: 0 })
  // Plain values: reading them must not subscribe the effect that reads the element.
  let layout = 0
  let scroller: HTMLElement | undefined
  const read = () => setView({ top: scroller?.scrollTop ?? 0, height: scroller?.clientHeight ?? 0, layout })
  const relayout = () => {
    layout++
    read()
  }
  const observer = typeof ResizeObserver === "undefined" ? undefined : new ResizeObserver(() => relayout())
  onCleanup(() => observer?.disconnect())

  createEffect(() => {
    const current = element()
    if (!current) return
    scroller = current
    current.addEventListener("scroll", read, { passive: true })
    observer?.observe(current)
    relayout()
    onCleanup(() => {
      current.removeEventListener("scroll", read)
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

  return { element, setElement, view, relayout, watch }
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
