// One file's text, drawn by the renderer into a shadow root, with line selection, commented lines
// and a find bar.

import { File, type FileOptions, type LineAnnotation } from "@pierre/diffs"
import { createEffect, createMemo, type JSX, on, onCleanup, onMount, splitProps } from "solid-js"
import { checksum } from "../text/checksum"
import { markCodeComments } from "./commented"
import { installViewEffects } from "./view-effects"
import { createFind } from "./find/create-find"
import { FindBar } from "./find/find-bar"
import { createDefaultOptions, HOST_STYLE } from "./options"
import { getWorkerPool } from "./pool"
import { createRenderTracker } from "./render-tracking"
import { clampCodeSelection, lineCount } from "./rows"
import { applyScheme } from "./scheme"
import type { SelectedLineRange } from "./types"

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
  "class",
  "classList",
] as const

export function Code<A = undefined>(props: CodeProps<A>) {
  const [local, settings] = splitProps(props, OWN_PROPS)
  let host: HTMLDivElement | undefined
  let container: HTMLDivElement | undefined
  let layer: HTMLDivElement | undefined
  let renderer: File<A> | undefined
  let remembered: SelectedLineRange | null = null
  let drawnFully = false
  let commentFrame: number | undefined

  const root = () => container?.querySelector("diffs-container")?.shadowRoot ?? null
  const contents = () => (typeof local.file.contents === "string" ? local.file.contents : "")
  const lines = createMemo(() => lineCount(contents()))
  const find = createFind({ host: () => host, root, layer: () => layer })
  const tracker = createRenderTracker(() => container)

  const applySelection = (range: SelectedLineRange | null) => {
    const shadow = root()
    if (!renderer || !shadow) return
    renderer.setSelectedLines(clampCodeSelection(shadow, range, lines()))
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
  }

  const options = createMemo(() => ({
    ...createDefaultOptions("unified"),
    ...settings,
    enableLineSelection: local.enableLineSelection === true,
    onLineSelected: (range: SelectedLineRange | null) => local.onLineSelected?.(range),
    onLineSelectionEnd: (range: SelectedLineRange | null) => local.onLineSelectionEnd?.(range),
    onPostRender: afterEveryDraw,
  }))

  createEffect(
    on(options, (current) => {
      renderer?.cleanUp()
      renderer = new File<A>(current as FileOptions<A, undefined>, getWorkerPool("unified"))
    }),
  )

  createEffect(() => {
    const file = { name: local.file.name, contents: contents(), cacheKey: local.file.cacheKey ?? checksum(contents()) }
    const annotations = local.annotations ?? []
    options()
    if (!renderer || !container) return
    tracker.stop()
    drawnFully = false
    container.replaceChildren()
    renderer.render({ file, lineAnnotations: annotations, containerWrapper: container, forceRender: true })
    if (host) applyScheme(host)
    const wanted = lines()
    tracker.start(
      (shadow) => shadow.querySelectorAll("[data-line]").length >= wanted,
      () => {
        drawnFully = true
        applySelection(remembered)
        applyCommentedLines()
        if (find.isOpen()) find.rerun()
        local.onRendered?.()
      },
      "count",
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
    renderer?.cleanUp()
    renderer = undefined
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
