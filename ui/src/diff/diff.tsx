// The change between two versions of a file, drawn by the renderer into a shadow root, with line
// selection and commented lines.

import {
  type DiffLineAnnotation,
  FileDiff,
  type FileDiffMetadata,
  type FileDiffOptions,
  VirtualizedFileDiff,
} from "@pierre/diffs"
import { createEffect, createMemo, createSignal, type JSX, on, onCleanup, onMount, splitProps } from "solid-js"
import { markDiffComments } from "../code/commented"
import { getScrollParent } from "../code/find/overlay"
import { installViewEffects } from "../code/view-effects"
import { createDefaultOptions, type DiffStyle, HOST_STYLE } from "../code/options"
import { getWorkerPool } from "../code/pool"
import { createRenderTracker } from "../code/render-tracking"
import { fixSelection, rowsOf } from "../code/rows"
import { applyScheme } from "../code/scheme"
import type { FileVersion, SelectedLineRange } from "../code/types"
import { countLines, isLargeChange } from "../code/windowing"
import { type FileInput, fileInput, parseChange } from "./parse-change"
import { getDrawQueue } from "./draw-queue"
import { getPatchService } from "./patch-service"
import { DIFF_WINDOW_METRICS, leaseVirtualizer, type VirtualizerLease } from "./shared-virtualizer"
import { timed, timeLayout, timeMethod } from "./timing"

export interface DiffProps<A = undefined>
  extends Omit<FileDiffOptions<A, undefined>, "onLineSelected" | "onLineSelectionEnd" | "diffStyle"> {
  before: FileVersion
  after: FileVersion
  diffStyle?: DiffStyle
  annotations?: DiffLineAnnotation<A>[]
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
  "before",
  "after",
  "diffStyle",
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

const NARROW = "(max-width: 640px)"

/**
 * Above this many lines on both sides together, the change is computed by the fast line diff in a
 * worker; below it the renderer's own diff takes a few milliseconds in the page's thread.
 */
const OFF_THREAD_LINES = 600

type RenderInput = { oldFile: FileInput; newFile: FileInput } | { fileDiff: FileDiffMetadata }

/**
 * What the renderer draws for a change computed elsewhere: the worker's parsed patch, else the
 * patch parsed here; the two versions (the renderer diffs them itself) if there is no patch.
 */
function parsedInput(oldFile: FileInput, newFile: FileInput, patch: string | undefined, parsed: FileDiffMetadata | undefined): RenderInput {
  if (parsed) return { fileDiff: parsed }
  if (patch === undefined) return { oldFile, newFile }
  const fileDiff = parseChange(patch, oldFile, newFile)
  return fileDiff ? { fileDiff } : { oldFile, newFile }
}

/** Contents that are not text count as the empty text. */
function textOf(version: FileVersion): string {
  return typeof version.contents === "string" ? version.contents : ""
}

function createNarrow() {
  const query = typeof window !== "undefined" && window.matchMedia ? window.matchMedia(NARROW) : undefined
  const [narrow, setNarrow] = createSignal(query?.matches ?? false)
  if (query) {
    const update = () => setNarrow(query.matches)
    query.addEventListener("change", update)
    onCleanup(() => query.removeEventListener("change", update))
  }
  return narrow
}

export function Diff<A = undefined>(props: DiffProps<A>) {
  const [local, settings] = splitProps(props, OWN_PROPS)
  let host: HTMLDivElement | undefined
  let renderer: FileDiff<A> | undefined
  let virtualizerLease: VirtualizerLease<unknown> | undefined
  /** Whether the current change is drawn in a window around the viewport. */
  let windowed = false
  let remembered: SelectedLineRange | null = null
  let pending: SelectedLineRange | null = null
  let commentFrame: number | undefined
  const narrow = createNarrow()
  const tracker = createRenderTracker(() => host)
  const root = () => host?.querySelector("diffs-container")?.shadowRoot ?? null

  const setSelectedLines = (range: SelectedLineRange | null) => {
    if (!renderer) {
      // Still computing the change: the range applies once the rows are drawn.
      pending = range
      if (!range) remembered = null
      return
    }
    if (!range) {
      pending = null
      remembered = null
      renderer.setSelectedLines(null)
      return
    }
    const shadow = root()
    const fixed = shadow ? fixSelection(shadow, range, windowed) : ({ kind: "pending" } as const)
    if (fixed.kind === "pending") {
      pending = range
      return
    }
    pending = null
    remembered = fixed.kind === "range" ? fixed.range : null
    renderer.setSelectedLines(remembered)
  }

  const applyCommentedLines = () => {
    if (commentFrame !== undefined) cancelAnimationFrame(commentFrame)
    commentFrame = requestAnimationFrame(() => {
      commentFrame = undefined
      const shadow = root()
      if (shadow) markDiffComments(shadow, local.commentedLines ?? [], windowed)
    })
  }

  // A windowed change draws other rows as it scrolls: a selection given before its rows were drawn
  // and the commented marks follow each pass.
  const afterEveryDraw = () => {
    if (pending && windowed) setSelectedLines(pending)
    applyCommentedLines()
  }

  const dropRenderer = () => {
    renderer?.cleanUp()
    renderer = undefined
    virtualizerLease?.release()
    virtualizerLease = undefined
  }

  const options = createMemo(() => {
    const style = local.diffStyle ?? "unified"
    const merged = {
      ...createDefaultOptions(style),
      ...settings,
      diffStyle: style,
      enableLineSelection: local.enableLineSelection === true,
      onLineSelected: (range: SelectedLineRange | null) => local.onLineSelected?.(range),
      onLineSelectionEnd: (range: SelectedLineRange | null) => local.onLineSelectionEnd?.(range),
      onPostRender: afterEveryDraw,
    }
    if (narrow()) merged.disableLineNumbers = true
    return merged
  })

  // The change being computed off the page's thread for the current inputs.
  let withdraw: (() => void) | undefined
  const withdrawPatch = () => {
    withdraw?.()
    withdraw = undefined
  }

  createEffect(() => {
    const current = options()
    const oldFile = fileInput(local.before.name, textOf(local.before))
    const newFile = fileInput(local.after.name, textOf(local.after))
    const annotations = local.annotations ?? []
    if (!host) return
    withdrawPatch()
    dropRenderer()
    tracker.stop()
    host.replaceChildren()
    const oldLines = countLines(oldFile.contents)
    const newLines = countLines(newFile.contents)
    const settings = current as FileDiffOptions<A, undefined>
    const draw = (input: RenderInput) => {
      if (!host) return
      const pool = getWorkerPool(current.diffStyle)
      windowed = isLargeChange(oldLines, newLines)
      if (windowed) {
        // Put in the page before it renders: the windowed renderer measures its place in the scroller.
        const fileContainer = document.createElement("diffs-container")
        host.appendChild(fileContainer)
        const lease = leaseVirtualizer(getScrollParent(host) ?? document)
        virtualizerLease = lease
        const windowedRenderer = new VirtualizedFileDiff<A>(settings, lease.virtualizer, DIFF_WINDOW_METRICS, pool)
        renderer = windowedRenderer
        timeMethod(windowedRenderer, "onRender", "diff.windowed.pass")
        timeMethod(windowedRenderer, "rerender", "diff.windowed.rerender")
        timed("diff.windowed.render", () => windowedRenderer.render({ ...input, lineAnnotations: annotations, fileContainer }))
      } else {
        const fullRenderer = new FileDiff<A>(settings, pool)
        renderer = fullRenderer
        timeMethod(fullRenderer, "rerender", "diff.full.rerender")
        timed("diff.full.render", () => fullRenderer.render({ ...input, lineAnnotations: annotations, containerWrapper: host }))
      }
      timeLayout("diff.layout", host)
      applyScheme(host)
      tracker.start(
        (shadow) => rowsOf(shadow).length > 0,
        () => {
          const wanted = pending ?? remembered
          if (wanted) setSelectedLines(wanted)
          applyCommentedLines()
          local.onRendered?.()
        },
        "frames",
      )
    }
    if (oldLines + newLines <= OFF_THREAD_LINES) return draw({ oldFile, newFile })
    // A change known at once (computed before) draws now; one from a worker waits its turn.
    let answered = false
    const withdrawRequest = getPatchService().request(
      { name: newFile.name, oldName: oldFile.name, before: oldFile.contents, after: newFile.contents },
      (patch, parsed) => {
        answered = true
        const drawChange = () => {
          withdraw = undefined
          draw(parsedInput(oldFile, newFile, patch, parsed))
        }
        if (withdraw === undefined) drawChange()
        else withdraw = getDrawQueue().add(drawChange)
      },
    )
    if (!answered) withdraw = withdrawRequest
  })

  installViewEffects({
    host: () => host,
    root,
    diff: true,
    selectedLines: () => local.selectedLines,
    commentedLines: () => local.commentedLines,
    enableLineSelection: () => local.enableLineSelection,
    onLineSelectionEnd: (range) => local.onLineSelectionEnd?.(range),
    remembered: () => remembered,
    setSelectedLines,
    applyCommentedLines,
  })

  onCleanup(() => {
    withdrawPatch()
    tracker.stop()
    if (commentFrame !== undefined) cancelAnimationFrame(commentFrame)
    dropRenderer()
    remembered = null
    pending = null
  })

  return (
    <div
      ref={host}
      data-component="diff"
      style={HOST_STYLE as JSX.CSSProperties}
      class={local.class}
      classList={local.classList}
    />
  )
}
