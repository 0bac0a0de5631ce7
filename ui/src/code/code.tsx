// One file's text, drawn by the renderer into a shadow root, with line selection, commented lines
// and a find bar.

import { File, type FileOptions, type LineAnnotation, VirtualizedFile, Virtualizer } from "@pierre/diffs"
import { createEffect, createMemo, type JSX, on, onCleanup, onMount, splitProps } from "solid-js"
import { checksum } from "../text/checksum"
import { markCodeComments } from "./commented"
import { installViewEffects } from "./view-effects"
import { createFind } from "./find/create-find"
import { FindBar } from "./find/find-bar"
import { getScrollParent } from "./find/overlay"
import { createDefaultOptions, HOST_STYLE } from "./options"
import { getWorkerPool } from "./pool"
import { createRenderTracker } from "./render-tracking"
import { clampCodeSelection, lineCount, rowsOf } from "./rows"
import { applyScheme } from "./scheme"
import type { SelectedLineRange } from "./types"
import { centeredScrollTop, isLargeFile, OVERSCROLL, WINDOW_METRICS } from "./windowing"

export interface CodeFile {
  name: string
  contents: string
  cacheKey?: string
}

export interface CodeProps<A = undefined> extends Omit<FileOptions<A, undefined>, "onLineSelected" | "onLineSelectionEnd"> {
  file: CodeFile
  annotations?: LineAnnotation<A>[]
  selectedLines?: SelectedLineRange | null
  commentedLines?: SelectedLineRange[]
  enableLineSelection?: boolean
  onLineSelected?: (range: SelectedLineRange | null) => void
  onLineSelectionEnd?: (range: SelectedLineRange | null) => void
  onRendered?: () => void
  /** After every drawing pass: highlighting arrived, or a large file drew another window of rows. */
  onDrawn?: () => void
  class?: string
  classList?: Record<string, boolean | undefined>
}

const OWN_PROPS = [
  "file",
  "annotations",
  "selectedLines",
  "commentedLines",
  "enableLineSelection",
  "onLineSelected",
  "onLineSelectionEnd",
  "onRendered",
  "onDrawn",
  "class",
  "classList",
] as const

export function Code<A = undefined>(props: CodeProps<A>) {
  const [local, settings] = splitProps(props, OWN_PROPS)
  let host: HTMLDivElement | undefined
  let container: HTMLDivElement | undefined
  let layer: HTMLDivElement | undefined
  let renderer: File<A> | undefined
  let virtualizer: Virtualizer | undefined
  let remembered: SelectedLineRange | null = null
  let drawnFully = false
  let commentFrame: number | undefined

  const root = () => container?.querySelector("diffs-container")?.shadowRoot ?? null
  const contents = () => (typeof local.file.contents === "string" ? local.file.contents : "")
  const lines = createMemo(() => lineCount(contents()))
  // A large file draws only the rows near the viewport; what needs every line reads the text.
  const windowed = createMemo(() => isLargeFile(lines()))

  /** Scrolls the view's scroller so that a line of a windowed file is in the middle of it. */
  const revealLine = (line: number) => {
    const file = container?.querySelector("diffs-container")
    const position = renderer instanceof VirtualizedFile ? renderer.getLinePosition(line) : undefined
    if (!file || !position) return
    const scroller = getScrollParent(host)
    const fileTop = file.getBoundingClientRect().top
    if (scroller) {
      const offset = fileTop - scroller.getBoundingClientRect().top + scroller.scrollTop
      scroller.scrollTop = centeredScrollTop(offset + position.top, position.height, scroller.clientHeight, scroller.scrollHeight)
    } else {
      const offset = fileTop + window.scrollY
      const page = document.documentElement
      window.scrollTo({ top: centeredScrollTop(offset + position.top, position.height, window.innerHeight, page.scrollHeight) })
    }
  }

  const find = createFind({
    host: () => host,
    root,
    layer: () => layer,
    text: () => (windowed() ? contents() : undefined),
    revealLine,
  })
  const tracker = createRenderTracker(() => container)

  const applySelection = (range: SelectedLineRange | null) => {
    const shadow = root()
    if (!renderer || !shadow) return
    renderer.setSelectedLines(clampCodeSelection(shadow, range, lines(), windowed()))
  }
  const setSelectedLines = (range: SelectedLineRange | null) => {
    remembered = range
    if (drawnFully) applySelection(range)
  }

  const applyCommentedLines = () => {
    if (commentFrame !== undefined) cancelAnimationFrame(commentFrame)
    commentFrame = requestAnimationFrame(() => {
      commentFrame = undefined
      const shadow = root()
      if (shadow) markCodeComments(shadow, local.commentedLines ?? [])
    })
  }

  // The renderer draws plain rows first and again when highlighting arrives; marks follow each pass.
  const afterEveryDraw = () => {
    applyCommentedLines()
    if (drawnFully) find.refresh()
    local.onDrawn?.()
  }

  const options = createMemo(() => ({
    ...createDefaultOptions("unified"),
    ...settings,
    enableLineSelection: local.enableLineSelection === true,
    onLineSelected: (range: SelectedLineRange | null) => local.onLineSelected?.(range),
    onLineSelectionEnd: (range: SelectedLineRange | null) => local.onLineSelectionEnd?.(range),
    onPostRender: afterEveryDraw,
  }))

  const dropRenderer = () => {
    renderer?.cleanUp()
    renderer = undefined
    virtualizer?.cleanUp()
    virtualizer = undefined
  }

  const createRenderer = (large: boolean) => {
    dropRenderer()
    const settings = options() as FileOptions<A, undefined>
    if (!large) {
      renderer = new File<A>(settings, getWorkerPool("unified"))
      return
    }
    virtualizer = new Virtualizer({ overscrollSize: OVERSCROLL })
    renderer = new VirtualizedFile<A>(settings, virtualizer, WINDOW_METRICS, getWorkerPool("unified"))
  }

  // A plain file keeps its renderer across new contents. A windowed one gets a new renderer for
  // each: its scroller watches the element it was first drawn into.
  createEffect(on([options, windowed], ([, large]) => createRenderer(large)))

  createEffect(() => {
    const file = { name: local.file.name, contents: contents(), cacheKey: local.file.cacheKey ?? checksum(contents()) }
    const annotations = local.annotations ?? []
    options()
    if (!renderer || !container) return
    tracker.stop()
    drawnFully = false
    container.replaceChildren()
    if (windowed()) createRenderer(true)
    if (!renderer) return
    if (virtualizer) {
      // The windowed renderer measures its place in the scroller as it connects: it is put in
      // the page first, and the scroller is the view's nearest scrolling ancestor or the window.
      const fileContainer = document.createElement("diffs-container")
      container.appendChild(fileContainer)
      virtualizer.setup(getScrollParent(host) ?? document)
      renderer.render({ file, lineAnnotations: annotations, fileContainer, forceRender: true })
    } else renderer.render({ file, lineAnnotations: annotations, containerWrapper: container, forceRender: true })
    if (host) applyScheme(host)
    const wanted = lines()
    const large = windowed()
    // A windowed file never has every row drawn: it is done once rows are drawn and stay quiet.
    tracker.start(
      large ? (shadow) => rowsOf(shadow).length > 0 : (shadow) => shadow.querySelectorAll("[data-line]").length >= wanted,
      () => {
        drawnFully = true
        applySelection(remembered)
        applyCommentedLines()
        if (find.isOpen()) find.rerun()
        local.onRendered?.()
      },
      large ? "frames" : "count",
    )
  })

  installViewEffects({
    host: () => host,
    root,
    diff: false,
    selectedLines: () => local.selectedLines,
    commentedLines: () => local.commentedLines,
    enableLineSelection: () => local.enableLineSelection,
    onLineSelectionEnd: (range) => local.onLineSelectionEnd?.(range),
    remembered: () => remembered,
    setSelectedLines,
    applyCommentedLines,
  })

  onCleanup(() => {
    tracker.stop()
    if (commentFrame !== undefined) cancelAnimationFrame(commentFrame)
    dropRenderer()
    remembered = null
  })

  return (
    <div
      ref={host}
      data-component="code"
      tabIndex={0}
      style={{ ...HOST_STYLE, outline: "none", position: "relative" } as JSX.CSSProperties}
      class={local.class}
      classList={local.classList}
    >
      <FindBar find={find} />
      <div ref={layer} data-slot="code-find-layer" aria-hidden="true" />
      <div ref={container} data-slot="code-container" />
    </div>
  )
}
