// An expanded file of the review: its diff (drawn once it comes within reach of the viewport, the
// nearest files first), its image or a placeholder, the comment markers and the comment editor.
// Mounted only while the file is expanded and has come near the view, so a collapsed file costs no
// more than its header and an expanded one far away no more than a box of its expected height.

import { createEffect, createMemo, createSignal, For, Match, on, onCleanup, Show, Switch, untrack } from "solid-js"
import type { SetStoreFunction } from "solid-js/store"
import { DiffComponent } from "../code/context"
import type { SelectedLineRange } from "../code/types"
import { countLines, isLargeChange } from "../code/windowing"
import { useI18n } from "../context/i18n"
import { LineComment, LineCommentEditor } from "../line-comment"
import { rangeTop } from "./comment-position"
import { commentPreview, type ReviewDiff, selectionLabel } from "./helpers"
import type { MountQueue } from "./mount-queue"
import type { ReviewComment, ReviewLineComment, ReviewState } from "./types"

/** A picture file's source, kept by its row so that collapsing and expanding reads it only once. */
export interface ReviewPicture {
  source(): string | undefined
  status(): "idle" | "loading" | "error"
  /** Reads the picture from the server when it has no source yet. */
  read(): void
}

export interface ReviewItemBodyProps {
  diff: ReviewDiff
  /** The element id of the region, which the header's trigger controls. */
  id: string | undefined
  image: boolean
  removed: boolean
  picture: ReviewPicture
  /** Whether the file is within reach of the review's viewport: its diff is drawn once it is. */
  near: boolean
  /** Pixels between the file and the visible area, which orders the drawing of waiting diffs. */
  distance: () => number
  /** The height the diff is expected to take until it has drawn. */
  estimate: number
  diffStyle: "unified" | "split"
  comments: readonly ReviewComment[]
  state: ReviewState
  setState: SetStoreFunction<ReviewState>
  select: (file: string, range: SelectedLineRange | null) => void
  onLineComment?: (input: ReviewLineComment) => void
  onDiffRendered: () => void
  /** Orders the drawing of diffs that came within reach; without it they draw at once. */
  mounts?: MountQueue
}

const text = (side: unknown) => (typeof side === "string" ? side : "")

export function ReviewItemBody(props: ReviewItemBodyProps) {
  const i18n = useI18n()
  const DiffView = DiffComponent.use()
  const file = () => props.diff.file

  createEffect(() => {
    if (props.image && !props.removed && !props.picture.source() && props.picture.status() === "idle") untrack(props.picture.read)
  })

  // --- drawing the diff once it is within reach, nearest files first ---

  let wrapper: HTMLDivElement | undefined

  // Until its diff has drawn, an expanded file holds the height its diff is expected to take, so
  // the scroll bar and the places of the files below stay about right.
  const [started, setStarted] = createSignal(typeof IntersectionObserver === "undefined")
  const [drawn, setDrawn] = createSignal(false)
  // The height a windowed diff had when it let go of its rows, held until it draws again.
  const [held, setHeld] = createSignal<number>()
  const windowed = createMemo(
    () => !props.image && isLargeChange(countLines(text(props.diff.before)), countLines(text(props.diff.after))),
  )
  let withdraw: (() => void) | undefined
  onCleanup(() => withdraw?.())
  const start = () => {
    withdraw = undefined
    setStarted(true)
  }
  createEffect(() => {
    if (props.image) return
    if (started()) {
      // A windowed diff far from the view lets go of its rows and of its place in the scroller's
      // virtualizer, which measures every diff it holds on each pass: the review keeps only the
      // few near the view there, however many large files were scrolled past. Its box keeps its size.
      if (!props.near && windowed() && drawn() && wrapper) {
        setHeld(wrapper.getBoundingClientRect().height)
        setDrawn(false)
        setStarted(false)
      }
      return
    }
    if (props.near && !withdraw) {
      if (props.mounts) withdraw = props.mounts.add({ distance: props.distance, mount: start })
      else start()
    } else if (!props.near && withdraw) {
      withdraw()
      withdraw = undefined
    }
  })

  // --- comments ---

  const [positions, setPositions] = createSignal<Record<string, number>>({})
  const [editorTop, setEditorTop] = createSignal<number>()
  const commenting = () => (props.state.commenting?.file === file() ? props.state.commenting.range : undefined)
  const selected = () => (props.state.selected?.file === file() ? props.state.selected.range : null)

  let frame: number | undefined
  onCleanup(() => frame !== undefined && cancelAnimationFrame(frame))
  const measure = () => {
    const root = wrapper?.querySelector("diffs-container")?.shadowRoot
    if (!root || !wrapper) return
    const top = wrapper.getBoundingClientRect().top
    const next: Record<string, number> = {}
    for (const comment of props.comments) {
      const at = rangeTop(root, top, comment.selection)
      if (at !== undefined) next[comment.id] = at
    }
    setPositions(next)
    const range = commenting()
    setEditorTop(range ? rangeTop(root, top, range) : undefined)
  }
  const scheduleMeasure = () => {
    if (frame !== undefined) cancelAnimationFrame(frame)
    frame = requestAnimationFrame(() => {
      frame = undefined
      measure()
    })
  }
  createEffect(on([() => props.comments, commenting], scheduleMeasure, { defer: true }))

  const onLineSelectionEnd = (range: SelectedLineRange | null) => {
    if (!range) {
      if (commenting()) props.setState("commenting", undefined)
      return
    }
    props.setState({ selected: { file: file(), range }, commenting: { file: file(), range }, draft: "" })
  }
  const submit = (text: string) => {
    const range = commenting()
    if (!range) return
    props.onLineComment?.({ file: file(), selection: range, comment: text, preview: commentPreview(props.diff, range) })
    props.setState("commenting", undefined)
  }

  return (
    <div id={props.id} role="region" aria-label={file()} data-slot="session-review-accordion-content" data-expanded="">
      <div
        ref={wrapper}
        data-slot="session-review-diff-wrapper"
        style={props.image || drawn() ? undefined : { "min-height": `${held() ?? props.estimate}px` }}
      >
        <Switch>
          <Match when={props.image && props.picture.source()}>
            <div data-slot="session-review-image-container" data-removed={props.removed ? "" : undefined}>
              <img data-slot="session-review-image" src={props.picture.source()} alt={file()} />
            </div>
          </Match>
          <Match when={props.image && props.removed}>
            <div data-slot="session-review-image-container" data-removed="">
              <span data-slot="session-review-image-placeholder">{i18n.t("ui.sessionReview.change.removed")}</span>
            </div>
          </Match>
          <Match when={props.image}>
            <div data-slot="session-review-image-container">
              {/* Fixed English, like the selection labels. */}
              <span data-slot="session-review-image-placeholder">
                {props.picture.status() === "loading" ? "Loading..." : "Image"}
              </span>
            </div>
          </Match>
          <Match when={!started()}>
            <div data-slot="session-review-diff-pending" />
          </Match>
          <Match when={started()}>
            <DiffView
              {...(props.diff.preloaded === undefined ? {} : { preloadedDiff: props.diff.preloaded })}
              diffStyle={props.diffStyle}
              enableLineSelection={props.onLineComment !== undefined}
              selectedLines={selected()}
              commentedLines={props.comments.map((comment) => comment.selection)}
              before={{ name: file(), contents: text(props.diff.before) }}
              after={{ name: file(), contents: text(props.diff.after) }}
              onLineSelected={(range: SelectedLineRange | null) => props.select(file(), range)}
              onLineSelectionEnd={onLineSelectionEnd}
              onRendered={() => {
                setDrawn(true)
                props.onDiffRendered()
                scheduleMeasure()
              }}
            />
          </Match>
        </Switch>
        <Show when={props.onLineComment}>
          <For each={props.comments}>
            {(comment) => (
              <LineComment
                id={comment.id}
                top={positions()[comment.id]}
                open={props.state.opened?.id === comment.id}
                comment={comment.comment}
                selection={selectionLabel(comment.selection)}
                onMouseEnter={() => props.select(file(), comment.selection)}
                onClick={() => {
                  if (props.state.opened?.id === comment.id) props.setState("opened", undefined)
                  else props.setState("opened", { file: file(), id: comment.id })
                  props.select(file(), comment.selection)
                }}
              />
            )}
          </For>
          <Show when={commenting() && editorTop() !== undefined ? commenting() : undefined}>
            {(range) => (
              <LineCommentEditor
                top={editorTop()}
                value={props.state.draft ?? ""}
                selection={selectionLabel(range())}
                onInput={(draft) => props.setState("draft", draft)}
                onCancel={() => props.setState("commenting", undefined)}
                onSubmit={submit}
              />
            )}
          </Show>
        </Show>
      </div>
    </div>
  )
}
