// One file of the review: a sticky header (icon, path, view button, change badge) over its diff,
// its image, or a placeholder, with the file's comment markers and the comment editor.

import { createEffect, createMemo, createSignal, For, Match, on, onCleanup, Show, Switch, untrack } from "solid-js"
import type { SetStoreFunction } from "solid-js/store"
import { Accordion } from "../accordion"
import { DiffComponent } from "../code/context"
import type { SelectedLineRange } from "../code/types"
import { useI18n } from "../context/i18n"
import { DiffChanges } from "../diff-changes"
import { FileIcon } from "../file-icon"
import { Icon } from "../icon"
import { LineComment, LineCommentEditor } from "../line-comment"
import { ROW_HEIGHT } from "../code/windowing"
import { rangeTop } from "./comment-position"
import {
  changeBadge,
  commentPreview,
  dataUrl,
  dataUrlFromValue,
  diffId,
  estimatedDiffRows,
  isImageFile,
  type ReviewDiff,
  selectionLabel,
  splitReviewPath,
} from "./helpers"
import { distanceToView, type MountQueue } from "./mount-queue"
import type { ReviewComment, ReviewLineComment, ReviewState } from "./types"

export interface ReviewItemProps {
  diff: ReviewDiff
  expanded: boolean
  /** The review's scroll element: diffs mount when they come within reach of its viewport. */
  scrollRoot: HTMLElement | undefined
  diffStyle: "unified" | "split"
  comments: readonly ReviewComment[]
  state: ReviewState
  setState: SetStoreFunction<ReviewState>
  select: (file: string, range: SelectedLineRange | null) => void
  onViewFile?: (path: string) => void
  readFile?: (path: string) => Promise<{ content?: unknown; encoding?: unknown; mimeType?: unknown } | undefined>
  onLineComment?: (input: ReviewLineComment) => void
  onDiffRendered: () => void
  /** Orders the drawing of diffs that came within reach; without it they draw at once. */
  mounts?: MountQueue
}

/** How far beyond the visible area a diff is drawn ahead of being seen. */
const REACH = "1200px 0px"

export function ReviewItem(props: ReviewItemProps) {
  const i18n = useI18n()
  const DiffView = DiffComponent.use()
  const file = () => props.diff.file
  const path = createMemo(() => splitReviewPath(file()))
  const badge = createMemo(() => changeBadge(props.diff))
  const image = createMemo(() => isImageFile(file()))
  const removed = () => badge() === "removed"

  // --- image source: the diff's own value, else read from the server once ---

  const [loaded, setLoaded] = createSignal<string>()
  const [load, setLoad] = createSignal<"idle" | "loading" | "error">("idle")
  const source = () => dataUrlFromValue(props.diff.after) ?? dataUrlFromValue(props.diff.before) ?? loaded()
  createEffect(() => {
    if (!props.expanded || !image() || source() || removed() || load() !== "idle" || !props.readFile) return
    setLoad("loading")
    const wanted = untrack(file)
    props.readFile(wanted).then(
      (answer) => {
        const url = dataUrl(answer)
        if (url) {
          setLoaded(url)
          setLoad("idle")
        } else setLoad("error")
      },
      () => setLoad("error"),
    )
  })

  // --- drawing the diff once it is within reach, nearest files first ---

  let wrapper: HTMLDivElement | undefined

  // Until its diff has drawn, an expanded file holds the height its diff is expected to take, so
  // the scroll bar and the places of the files below stay about right.
  const [near, setNear] = createSignal(typeof IntersectionObserver === "undefined")
  const [drawn, setDrawn] = createSignal(false)
  const estimate = createMemo(() => estimatedDiffRows(props.diff) * ROW_HEIGHT)
  let observer: IntersectionObserver | undefined
  let withdraw: (() => void) | undefined
  const stopWatching = () => {
    observer?.disconnect()
    observer = undefined
    withdraw?.()
    withdraw = undefined
  }
  onCleanup(stopWatching)
  const distance = () => {
    if (!wrapper) return Number.POSITIVE_INFINITY
    const view = props.scrollRoot?.getBoundingClientRect() ?? { top: 0, bottom: window.innerHeight }
    return distanceToView(wrapper.getBoundingClientRect(), view)
  }
  const mount = () => {
    stopWatching()
    setNear(true)
  }
  const watch = (element: HTMLElement) => {
    stopWatching()
    if (near() || typeof IntersectionObserver === "undefined") return
    observer = new IntersectionObserver(
      (entries) => {
        const within = entries.some((entry) => entry.isIntersecting)
        if (within && !withdraw) withdraw = props.mounts ? props.mounts.add({ distance, mount }) : (mount(), undefined)
        else if (!within && withdraw) {
          withdraw()
          withdraw = undefined
        }
      },
      { root: props.scrollRoot ?? null, rootMargin: REACH },
    )
    observer.observe(element)
  }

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

  const text = (side: unknown) => (typeof side === "string" ? side : "")

  return (
    <Accordion.Item
      value={file()}
      id={diffId(file())}
      data-slot="session-review-accordion-item"
      data-file={file()}
    >
      <Accordion.Header data-slot="session-review-accordion-header">
        <Accordion.Trigger data-slot="session-review-accordion-trigger">
          <div data-slot="session-review-trigger-content">
            <div data-slot="session-review-file-info">
              <FileIcon node={{ path: file(), type: "file" }} />
              <div data-slot="session-review-file-name-container">
                <Show when={path().directory}>
                  <span data-slot="session-review-directory">{`\u202A${path().directory}\u202C`}</span>
                </Show>
                <span data-slot="session-review-filename">{path().name}</span>
              </div>
            </div>
            <div data-slot="session-review-trigger-actions">
              <Switch>
                <Match when={badge() === "added"}>
                  <span data-slot="session-review-change" data-type="added">
                    {i18n.t("ui.sessionReview.change.added")}
                  </span>
                </Match>
                <Match when={badge() === "removed"}>
                  <span data-slot="session-review-change" data-type="removed">
                    {i18n.t("ui.sessionReview.change.removed")}
                  </span>
                </Match>
                <Match when={badge() === "modified"}>
                  <span data-slot="session-review-change" data-type="modified">
                    {i18n.t("ui.sessionReview.change.modified")}
                  </span>
                </Match>
                <Match when={badge() === "counter"}>
                  <DiffChanges changes={{ additions: props.diff.additions, deletions: props.diff.deletions }} />
                </Match>
              </Switch>
              <Icon name="chevron-down" size="small" data-slot="session-review-chevron" />
            </div>
          </div>
        </Accordion.Trigger>
        {/* Beside the trigger, not in it: a click here must not toggle the item. */}
        <Show when={props.onViewFile}>
          <button
            type="button"
            data-slot="session-review-view-button"
            aria-label={path().name}
            onClick={() => props.onViewFile?.(file())}
          >
            <Icon name="eye" size="small" />
          </button>
        </Show>
      </Accordion.Header>
      {/* A plain region rather than the kit's collapsible content, which measures itself on every
          opening: "Expand all" over hundreds of files forced as many layouts in one task. */}
      <Show when={props.expanded}>
        <div role="region" aria-label={file()} data-slot="session-review-accordion-content" data-expanded="">
          <div
            ref={(element) => {
              wrapper = element
              if (!untrack(image)) untrack(() => watch(element))
            }}
            data-slot="session-review-diff-wrapper"
            style={image() || drawn() ? undefined : { "min-height": `${estimate()}px` }}
          >
            <Switch>
              <Match when={image() && source()}>
                <div data-slot="session-review-image-container" data-removed={removed() ? "" : undefined}>
                  <img data-slot="session-review-image" src={source()} alt={file()} />
                </div>
              </Match>
              <Match when={image() && removed()}>
                <div data-slot="session-review-image-container" data-removed="">
                  <span data-slot="session-review-image-placeholder">{i18n.t("ui.sessionReview.change.removed")}</span>
                </div>
              </Match>
              <Match when={image()}>
                <div data-slot="session-review-image-container">
                  {/* Fixed English, like the selection labels. */}
                  <span data-slot="session-review-image-placeholder">{load() === "loading" ? "Loading..." : "Image"}</span>
                </div>
              </Match>
              <Match when={!near()}>
                <div data-slot="session-review-diff-pending" />
              </Match>
              <Match when={near()}>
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
      </Show>
    </Accordion.Item>
  )
}
