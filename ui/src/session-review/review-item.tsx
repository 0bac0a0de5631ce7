// One file of the review: a sticky header (icon, path, view button, change badge) that expands
// and collapses the file, over its body while expanded. The header is plain markup (a heading with
// a disclosure button, moved between by the list's keys), so a review of hundreds of collapsed
// files stays cheap to open; the body and all it watches exist only while the file is expanded and
// once it has come near the view (until then it is a box of its diff's expected height).

import { createEffect, createMemo, createSignal, onCleanup, Show } from "solid-js"
import { ROW_HEIGHT } from "../code/windowing"
import { useI18n } from "../context/i18n"
import { DiffChanges } from "../diff-changes"
import { FileIcon } from "../file-icon"
import { Icon } from "../icon"
import {
  type ChangeBadge,
  changeBadge,
  dataUrl,
  dataUrlFromValue,
  diffId,
  estimatedDiffRows,
  isImageFile,
  splitReviewPath,
} from "./helpers"
import { distanceToView } from "./mount-queue"
import type { ReachWatcher } from "./reach"
import { type ReviewItemBodyProps, type ReviewPicture, ReviewItemBody } from "./review-item-body"

/** What the item passes on to its body, plus what the header needs. */
export interface ReviewItemProps
  extends Omit<ReviewItemBodyProps, "id" | "image" | "removed" | "picture" | "near" | "distance" | "estimate"> {
  expanded: boolean
  /** The review's scroll element, against which the item's distance to the view is measured. */
  scrollRoot: HTMLElement | undefined
  /** Tells the item when it comes within reach of the view. */
  reach: ReachWatcher
  onExpandedChange: (expanded: boolean) => void
  onViewFile?: (path: string) => void
  readFile?: (path: string) => Promise<{ content?: unknown; encoding?: unknown; mimeType?: unknown } | undefined>
}

const BADGE_TEXT = {
  added: "ui.sessionReview.change.added",
  removed: "ui.sessionReview.change.removed",
  modified: "ui.sessionReview.change.modified",
} as const

export function ReviewItem(props: ReviewItemProps) {
  const i18n = useI18n()
  const file = () => props.diff.file
  const path = createMemo(() => splitReviewPath(file()))
  const badge = createMemo(() => changeBadge(props.diff))
  const image = createMemo(() => isImageFile(file()))
  const removed = () => badge() === "removed"
  const id = createMemo(() => diffId(file()))
  const regionId = () => {
    const item = id()
    return item ? `${item}-content` : undefined
  }

  // --- a picture's source: the diff's own value, else read from the server once ---

  const [loaded, setLoaded] = createSignal<string>()
  const [status, setStatus] = createSignal<"idle" | "loading" | "error">("idle")
  const picture: ReviewPicture = {
    source: () => dataUrlFromValue(props.diff.after) ?? dataUrlFromValue(props.diff.before) ?? loaded(),
    status,
    read() {
      if (!props.readFile || status() !== "idle") return
      setStatus("loading")
      props.readFile(file()).then(
        (answer) => {
          const url = dataUrl(answer)
          if (url) {
            setLoaded(url)
            setStatus("idle")
          } else setStatus("error")
        },
        () => setStatus("error"),
      )
    },
  }

  // --- an expanded file builds its body once it has come within reach of the view ---

  let element: HTMLDivElement | undefined
  const [near, setNear] = createSignal(false)
  const [reached, setReached] = createSignal(false)
  createEffect(() => {
    if (!props.expanded || !element) {
      setNear(false)
      setReached(false)
      return
    }
    const stop = props.reach.watch(element, (within) => {
      setNear(within)
      if (within) setReached(true)
    })
    onCleanup(stop)
  })
  const estimate = createMemo(() => (props.expanded && !image() ? estimatedDiffRows(props.diff) * ROW_HEIGHT : 0))
  const distance = () => {
    if (!element) return Number.POSITIVE_INFINITY
    const view = props.scrollRoot?.getBoundingClientRect() ?? { top: 0, bottom: window.innerHeight }
    return distanceToView(element.getBoundingClientRect(), view)
  }

  const bodyShown = () => props.expanded && (image() || reached())
  const expandedMark = () => (props.expanded ? "" : undefined)

  return (
    <div
      ref={element}
      id={id()}
      data-slot="session-review-accordion-item"
      data-file={file()}
      data-expanded={expandedMark()}
      style={props.expanded ? { "--session-review-body-size": `${estimate()}px` } : undefined}
    >
      <h3 data-slot="session-review-accordion-header" data-expanded={expandedMark()}>
        <button
          type="button"
          data-slot="session-review-accordion-trigger"
          data-expanded={expandedMark()}
          aria-expanded={props.expanded}
          aria-controls={bodyShown() ? regionId() : undefined}
          onClick={() => props.onExpandedChange(!props.expanded)}
        >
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
              <Show
                when={badge() !== "counter" ? badge() : undefined}
                fallback={<DiffChanges changes={{ additions: props.diff.additions, deletions: props.diff.deletions }} />}
              >
                {(type) => (
                  <span data-slot="session-review-change" data-type={type()}>
                    {i18n.t(BADGE_TEXT[type() as Exclude<ChangeBadge, "counter">])}
                  </span>
                )}
              </Show>
              <Icon name="chevron-down" size="small" data-slot="session-review-chevron" />
            </div>
          </div>
        </button>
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
      </h3>
      <Show when={props.expanded}>
        {/* Pictures are few and cheap: they need no wait. */}
        <Show
          when={bodyShown()}
          fallback={<div data-slot="session-review-body-placeholder" style={{ height: `${estimate()}px` }} />}
        >
          <ReviewItemBody
            diff={props.diff}
            id={regionId()}
            image={image()}
            removed={removed()}
            picture={picture}
            near={near()}
            distance={distance}
            estimate={estimate()}
            mounts={props.mounts}
            diffStyle={props.diffStyle}
            comments={props.comments}
            state={props.state}
            setState={props.setState}
            select={props.select}
            onLineComment={props.onLineComment}
            onDiffRendered={props.onDiffRendered}
          />
        </Show>
      </Show>
    </div>
  )
}
