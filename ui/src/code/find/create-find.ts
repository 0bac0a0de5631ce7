// The find state of one code view: its query, matches and marks, and its place among the page's hosts.

import { type Accessor, createSignal, onCleanup, onMount } from "solid-js"
import { clearHighlights, setHighlights, supportsHighlights } from "./highlights"
import { getScrollParent, renderOverlay } from "./overlay"
import { type FindHost, claimOpen, registerFindHost, releaseOpen, setActiveHost } from "./registry"
import { createTextSearch, type TextMatch, type TextSearch } from "../windowing"
import { scanFindDrawn } from "./scan"

export type FindMode = "highlights" | "overlay"

export interface FindViewParts {
  host: () => HTMLElement | undefined
  root: () => ShadowRoot | null | undefined
  layer: () => HTMLElement | undefined
  /**
   * The whole text, when the view draws only the rows near the viewport: matches are then counted
   * and stepped through in the text, and only the drawn ones are marked.
   */
  text?: () => string | undefined
  /** Brings a line of the windowed view on screen; its rows are drawn on a later frame. */
  revealLine?: (line: number) => void
}

export interface Find {
  isOpen: Accessor<boolean>
  query: Accessor<string>
  count: Accessor<number>
  index: Accessor<number>
  mode: Accessor<FindMode>
  setInput: (input: HTMLInputElement | undefined) => void
  setBar: (bar: HTMLElement | undefined) => void
  open: () => void
  close: () => void
  input: (text: string) => void
  step: (delta: number) => void
  /** After a completed render: search again from the first match without scrolling. */
  rerun: () => void
  /** After the renderer redrew the same rows (highlighting arrived): mark them again, keep the place. */
  refresh: () => void
  /** For tests and benchmarks: the marked matches (in a windowed view, the drawn ones). */
  matches: () => readonly Range[]
}

/** The counter text: "n/m", or "0/0" without matches. */
export function findCounter(index: number, count: number): string {
  return count === 0 ? "0/0" : `${index + 1}/${count}`
}

/** The index after a step: wraps at both ends. */
export function stepIndex(index: number, delta: number, count: number): number {
  return count === 0 ? 0 : (((index + delta) % count) + count) % count
}

export function createFind(parts: FindViewParts): Find {
  const [isOpen, setOpen] = createSignal(false)
  const [query, setQuery] = createSignal("")
  const [count, setCount] = createSignal(0)
  const [index, setIndex] = createSignal(0)
  const [mode, setMode] = createSignal<FindMode>("highlights")
  let matches: Range[] = []
  /** The current match among `matches`; -1 while it is not drawn. */
  let currentRange = -1
  let search: TextSearch | undefined
  let textMatches: { text: string; query: string; found: TextMatch[] } | undefined
  /** A windowed view scrolled to a match not drawn yet: show it once its row is drawn. */
  let revealPending = false
  let input: HTMLInputElement | undefined
  let bar: HTMLElement | undefined
  let scrollParent: HTMLElement | undefined
  let overlayFrame: number | undefined
  let openFrame: number | undefined
  let columns: Element[] = []
  let placeListeners: (() => void) | undefined

  const drawOverlay = () => {
    overlayFrame = undefined
    const layer = parts.layer()
    const host = parts.host()
    if (!layer || !host || mode() !== "overlay" || !isOpen()) return
    renderOverlay(layer, host, matches, currentRange)
  }
  const scheduleOverlay = () => {
    if (overlayFrame === undefined) overlayFrame = requestAnimationFrame(drawOverlay)
  }

  const dropOverlayScroll = () => {
    for (const column of columns) column.removeEventListener("scroll", scheduleOverlay)
    columns = []
  }
  const syncOverlayScroll = () => {
    const root = parts.root()
    const next = root ? Array.from(root.querySelectorAll("[data-code]")) : []
    if (next.length === columns.length && next.every((column, at) => column === columns[at])) return
    dropOverlayScroll()
    for (const column of next) column.addEventListener("scroll", scheduleOverlay, { passive: true })
    columns = next
  }

  const emptyOverlay = () => parts.layer()?.replaceChildren()

  const positionFindBar = () => {
    if (!bar) return
    const top = scrollParent ? scrollParent.scrollTop : window.scrollY
    bar.style.top = `${top + 8}px`
    bar.style.right = "8px"
  }

  const scrollToMatch = () => {
    const range = matches[currentRange]
    if (!range) {
      const wanted = textMatches?.found[index()]
      if (wanted && parts.revealLine) {
        revealPending = true
        parts.revealLine(wanted.line)
      }
      return
    }
    revealPending = false
    const start = range.startContainer
    const element = start.nodeType === Node.ELEMENT_NODE ? (start as Element) : start.parentElement
    element?.scrollIntoView({ block: "center", inline: "center" })
  }

  const clearFind = () => {
    clearHighlights()
    emptyOverlay()
    dropOverlayScroll()
    matches = []
    currentRange = -1
    revealPending = false
    setCount(0)
    setIndex(0)
  }

  const showOverlay = (scroll: boolean) => {
    clearHighlights()
    syncOverlayScroll()
    if (scroll) {
      scrollToMatch()
      positionFindBar()
    }
    scheduleOverlay()
  }

  const applyFind = (options: { reset: boolean; scroll: boolean }) => {
    if (!isOpen()) return
    const text = query().trim()
    if (text.length === 0) {
      clearFind()
      return
    }
    const root = parts.root()
    if (!root) return
    setMode(supportsHighlights() ? "highlights" : "overlay")
    collectMatches(root, text, options.reset ? 0 : index())
    // A windowed view drew the row it was scrolled to: bring the match itself into view.
    const scroll = options.scroll || (revealPending && matches[currentRange] !== undefined)
    if (mode() === "highlights") {
      emptyOverlay()
      dropOverlayScroll()
      try {
        setHighlights(matches, currentRange)
      } catch {
        setMode("overlay")
        showOverlay(false)
      }
      if (scroll && count() > 0) {
        scrollToMatch()
        positionFindBar()
      }
      return
    }
    showOverlay(scroll)
  }

  /** Finds the matches (in the whole text for a windowed view) and places the current one among the drawn. */
  const collectMatches = (root: ShadowRoot, query: string, wanted: number) => {
    const whole = parts.text?.()
    const drawn = scanFindDrawn(root, query)
    matches = drawn.map((match) => match.range)
    if (whole === undefined) {
      textMatches = undefined
      setCount(matches.length)
      setIndex(Math.max(0, Math.min(wanted, matches.length - 1)))
      currentRange = index()
      return
    }
    if (search?.text !== whole) search = createTextSearch(whole)
    if (!textMatches || textMatches.text !== whole || textMatches.query !== query)
      textMatches = { text: whole, query, found: search.find(query) }
    const found = textMatches.found
    setCount(found.length)
    setIndex(Math.max(0, Math.min(wanted, found.length - 1)))
    placeCurrent(drawn.map((match) => ({ line: match.line, offset: match.offset })))
  }

  let drawnPlaces: { line: number | undefined; offset: number }[] = []
  const placeCurrent = (places?: { line: number | undefined; offset: number }[]) => {
    if (places) drawnPlaces = places
    if (!textMatches) {
      currentRange = index()
      return
    }
    const wanted = textMatches.found[index()]
    currentRange = wanted ? drawnPlaces.findIndex((place) => place.line === wanted.line && place.offset === wanted.offset) : -1
  }

  const stepFind = (delta: number) => {
    if (!isOpen() || count() === 0) return
    setIndex(stepIndex(index(), delta, count()))
    placeCurrent()
    if (mode() === "highlights") {
      try {
        setHighlights(matches, currentRange)
      } catch {
        setMode("overlay")
        applyFind({ reset: true, scroll: true })
        return
      }
      scrollToMatch()
      positionFindBar()
      return
    }
    showOverlay(true)
  }

  const watchPlacement = () => {
    const target: HTMLElement | Window = scrollParent ?? window
    target.addEventListener("scroll", positionFindBar, { passive: true })
    window.addEventListener("resize", positionFindBar, { passive: true })
    placeListeners = () => {
      target.removeEventListener("scroll", positionFindBar)
      window.removeEventListener("resize", positionFindBar)
    }
  }

  const host: FindHost = {
    element: () => parts.host(),
    isOpen,
    next: (delta) => stepFind(delta),
    open: () => open(),
    close: () => close(),
  }

  function open() {
    claimOpen(host)
    if (!isOpen()) {
      scrollParent = getScrollParent(parts.host())
      setOpen(true)
      watchPlacement()
    }
    // Keys typed before the next frame belong in the field, not in the code view.
    input?.focus({ preventScroll: true })
    if (openFrame !== undefined) cancelAnimationFrame(openFrame)
    // The old query is selected so that typing replaces it, unless typing has already begun:
    // selecting then would let the next key replace what was just typed.
    const queryAtOpen = query()
    openFrame = requestAnimationFrame(() => {
      openFrame = undefined
      applyFind({ reset: false, scroll: true })
      positionFindBar()
      input?.focus()
      if (query() === queryAtOpen) input?.select()
    })
  }

  function close() {
    if (openFrame !== undefined) cancelAnimationFrame(openFrame)
    openFrame = undefined
    placeListeners?.()
    placeListeners = undefined
    setOpen(false)
    clearFind()
    releaseOpen(host)
  }

  const unregister = registerFindHost(host)
  const focusHost = () => setActiveHost(host)
  const pressHost = () => {
    setActiveHost(host)
    parts.host()?.focus({ preventScroll: true })
  }
  let listening: HTMLElement | undefined
  const listen = () => {
    const element = parts.host()
    if (!element || element === listening) return
    element.addEventListener("focus", focusHost)
    element.addEventListener("pointerdown", pressHost)
    listening = element
  }
  onMount(listen)

  onCleanup(() => {
    if (isOpen()) clearHighlights()
    placeListeners?.()
    dropOverlayScroll()
    if (overlayFrame !== undefined) cancelAnimationFrame(overlayFrame)
    if (openFrame !== undefined) cancelAnimationFrame(openFrame)
    listening?.removeEventListener("focus", focusHost)
    listening?.removeEventListener("pointerdown", pressHost)
    unregister()
  })

  return {
    isOpen,
    query,
    count,
    index,
    mode,
    setInput: (element) => (input = element),
    setBar: (element) => (bar = element),
    open,
    close,
    input: (text) => {
      setQuery(text)
      setIndex(0)
      applyFind({ reset: true, scroll: true })
    },
    step: stepFind,
    rerun: () => applyFind({ reset: true, scroll: false }),
    refresh: () => applyFind({ reset: false, scroll: false }),
    matches: () => matches,
  }
}
