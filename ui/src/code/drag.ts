// Selecting line ranges by dragging over the code text. Presses on the number column are the
// renderer's own; a press on text starts a gesture that follows the pointer row by row and, on
// release, takes the range from the page's text selection when there is one.

import { findLineNumber, findSide, lineFromPath } from "./rows"
import type { SelectedLineRange, SelectionSide } from "./types"

export interface TextDragOptions {
  host: HTMLElement
  /** The renderer's shadow root, once it exists. */
  root: () => ShadowRoot | null | undefined
  /** Diff views read `data-alt-line` and sides; code views give plain ranges. */
  diff: boolean
  apply: (range: SelectedLineRange | null) => void
  current: () => SelectedLineRange | null
  onEnd: (range: SelectedLineRange | null) => void
}

interface Gesture {
  start: number
  end: number
  side?: SelectionSide
  endSide?: SelectionSide
  moved: boolean
}

/** `getComposedRanges` as web views ship it: some take an options object, older ones the roots. */
type ComposedRanges = (options?: { shadowRoots: ShadowRoot[] } | ShadowRoot, ...more: ShadowRoot[]) => StaticRange[]

/** The endpoints of the text selection inside a shadow root, read the ways the web views allow. */
export function selectionEnds(root: ShadowRoot): { start: Node; end: Node } | undefined {
  const scoped = (root as ShadowRoot & { getSelection?: () => Selection | null }).getSelection?.()
  const selection = scoped ?? window.getSelection()
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return undefined
  let start: Node | null = null
  let end: Node | null = null
  const composed = (selection as unknown as { getComposedRanges?: ComposedRanges }).getComposedRanges
  if (typeof composed === "function") {
    let ranges: StaticRange[] = []
    try {
      ranges = composed.call(selection, { shadowRoots: [root] })
    } catch {
      // Older form: the shadow roots as arguments.
      ranges = composed.call(selection, root)
    }
    if (ranges[0]) {
      start = ranges[0].startContainer
      end = ranges[0].endContainer
    }
  }
  if (!start || !end) {
    const range = selection.getRangeAt(0)
    start = range.startContainer
    end = range.endContainer
  }
  if (!start || !end) {
    start = selection.anchorNode
    end = selection.focusNode
  }
  if (!start || !end || !root.contains(start) || !root.contains(end)) return undefined
  return { start, end }
}

/** The range a text selection covers, or none. */
export function rangeFromSelection(root: ShadowRoot, diff: boolean): SelectedLineRange | undefined {
  const ends = selectionEnds(root)
  if (!ends) return undefined
  const start = findLineNumber(ends.start, diff)
  const end = findLineNumber(ends.end, diff)
  if (start === undefined || end === undefined) return undefined
  if (!diff) return { start: Math.min(start, end), end: Math.max(start, end) }
  const startSide = findSide(ends.start)
  const endSide = findSide(ends.end)
  const range: SelectedLineRange = { start, end }
  const side = startSide ?? endSide
  if (side) range.side = side
  if (startSide && endSide && startSide !== endSide) range.endSide = endSide
  return range
}

/** Installs the gesture on a view; returns the function that removes it. */
export function installTextDrag(options: TextDragOptions): () => void {
  let gesture: Gesture | undefined
  let dragFrame: number | undefined
  let selectionFrame: number | undefined
  let lastDrag: SelectedLineRange | null = null

  const dragRange = (g: Gesture): SelectedLineRange => {
    if (!options.diff) return { start: Math.min(g.start, g.end), end: Math.max(g.start, g.end) }
    const range: SelectedLineRange = { start: g.start, end: g.end }
    if (g.side) range.side = g.side
    if (g.endSide && g.endSide !== g.side) range.endSide = g.endSide
    return range
  }

  const updateDragSelection = () => {
    dragFrame = undefined
    if (!gesture) return
    lastDrag = dragRange(gesture)
    options.apply(lastDrag)
  }
  const scheduleDragUpdate = () => {
    if (dragFrame === undefined) dragFrame = requestAnimationFrame(updateDragSelection)
  }

  const updateSelection = () => {
    selectionFrame = undefined
    const root = options.root()
    if (!root) return
    const range = rangeFromSelection(root, options.diff)
    if (range) options.apply(range)
  }
  const scheduleSelectionUpdate = () => {
    if (selectionFrame === undefined) selectionFrame = requestAnimationFrame(updateSelection)
  }

  const handleMouseDown = (event: MouseEvent) => {
    if (event.button !== 0) return
    const pointed = lineFromPath(event.composedPath(), options.diff)
    if (pointed.onNumber || pointed.line === undefined) return
    gesture = { start: pointed.line, end: pointed.line, side: pointed.side, endSide: pointed.side, moved: false }
    lastDrag = null
  }

  const handleMouseMove = (event: MouseEvent) => {
    if (!gesture) return
    if ((event.buttons & 1) === 0) {
      gesture = undefined
      return
    }
    const pointed = lineFromPath(event.composedPath(), options.diff)
    if (pointed.line === undefined) return
    gesture.end = pointed.line
    gesture.endSide = pointed.side
    gesture.moved = true
    scheduleDragUpdate()
  }

  const handleMouseUp = () => {
    const ended = gesture
    if (!ended) return
    gesture = undefined
    if (!ended.moved) {
      const single: SelectedLineRange = { start: ended.start, end: ended.start }
      if (options.diff && ended.side) single.side = ended.side
      options.apply(single)
      options.onEnd(options.current() ?? single)
      return
    }
    requestAnimationFrame(() => {
      if (dragFrame !== undefined) {
        cancelAnimationFrame(dragFrame)
        dragFrame = undefined
        if (ended) options.apply(dragRange(ended))
      }
      const root = options.root()
      const range = root ? rangeFromSelection(root, options.diff) : undefined
      if (range) options.apply(range)
      options.onEnd(options.current() ?? lastDrag)
    })
  }

  const handleSelectionChange = () => {
    if (!gesture) return
    const root = options.root()
    if (root && selectionEnds(root)) scheduleSelectionUpdate()
  }

  options.host.addEventListener("mousedown", handleMouseDown)
  options.host.addEventListener("mousemove", handleMouseMove)
  window.addEventListener("mouseup", handleMouseUp)
  document.addEventListener("selectionchange", handleSelectionChange)
  return () => {
    options.host.removeEventListener("mousedown", handleMouseDown)
    options.host.removeEventListener("mousemove", handleMouseMove)
    window.removeEventListener("mouseup", handleMouseUp)
    document.removeEventListener("selectionchange", handleSelectionChange)
    if (dragFrame !== undefined) cancelAnimationFrame(dragFrame)
    if (selectionFrame !== undefined) cancelAnimationFrame(selectionFrame)
    gesture = undefined
  }
}
