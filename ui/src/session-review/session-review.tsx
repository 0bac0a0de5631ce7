// `SessionReview`: every file the agent changed, as collapsible diffs (images as images), with
// line comments on the diffs. An expanded file builds its body and draws its diff only once it
// comes near the viewport (until then it is a box of its expected height), the nearest first and a
// few per frame, and large changes are diffed in a worker, so a review of hundreds of files opens
// and expands without one long block. Its files are plain headings whose bodies exist only while
// expanded, and a long list arrives over a few frames.

import { For, type JSX, Show, createEffect, createMemo, createSignal, on, onCleanup, untrack } from "solid-js"
import { createStore } from "solid-js/store"
import { Button } from "../button"
import { timed } from "../diff/timing"
import type { SelectedLineRange } from "../code/types"
import { useI18n } from "../context/i18n"
import { RadioGroup } from "../radio-group"
import { initialOpen, type ReviewDiff } from "./helpers"
import { moveHeaderFocus } from "./disclosure-keys"
import { createMountQueue } from "./mount-queue"
import { createProgressiveCount } from "./progressive"
import { createReachWatcher } from "./reach"
import { ReviewItem } from "./review-item"
import type { ReviewComment, ReviewLineComment, ReviewState } from "./types"

export type { ReviewComment, ReviewLineComment } from "./types"

export interface SessionReviewProps {
  diffs: readonly ReviewDiff[]
  title?: JSX.Element
  empty?: JSX.Element
  open?: string[]
  onOpenChange?: (open: string[]) => void
  diffStyle?: "unified" | "split"
  onDiffStyleChange?: (style: "unified" | "split") => void
  onViewFile?: (path: string) => void
  readFile?: (path: string) => Promise<{ content?: unknown; encoding?: unknown; mimeType?: unknown } | undefined>
  onLineComment?: (input: ReviewLineComment) => void
  comments?: readonly ReviewComment[]
  focusedComment?: { file: string; id: string } | null
  onFocusedCommentChange?: (focus: { file: string; id: string } | null) => void
  scrollRef?: (element: HTMLDivElement) => void
  onScroll?: (event: Event) => void
  onDiffRendered?: () => void
  classes?: { root?: string; header?: string; container?: string }
}

const FOCUS_FRAMES = 120
/** A collapsed file's height in the list: its 38 px header and the 8 px gap before the next. */
const COLLAPSED_ROW = 46
const EMPTY: ReviewComment[] = []

export function SessionReview(props: SessionReviewProps) {
  const i18n = useI18n()
  const [ownOpen, setOwnOpen] = createSignal<string[]>(initialOpen(untrack(() => props.diffs)))
  const open = () => props.open ?? ownOpen()
  const setOpen = (next: string[]) => {
    props.onOpenChange?.(next)
    if (props.open === undefined) setOwnOpen(next)
  }
  const anyOpen = () => open().length > 0
  const openSet = createMemo(() => new Set(open()))
  const setExpanded = (file: string, expanded: boolean) => {
    const current = untrack(open)
    if (expanded === current.includes(file)) return
    setOpen(expanded ? [...current, file] : current.filter((path) => path !== file))
  }
  const toggleAll = () => timed("review.toggle", () => setOpen(anyOpen() ? [] : props.diffs.map((diff) => diff.file)))

  const [state, setState] = createStore<ReviewState>({})
  const mounts = createMountQueue()
  onCleanup(() => mounts.dispose())
  let scroller: HTMLDivElement | undefined
  const [root, setRoot] = createSignal<HTMLDivElement>()
  const reach = createReachWatcher(root)
  onCleanup(() => reach.dispose())

  // --- a comment focused from elsewhere: open it, expand its file, centre its marker ---

  let generation = 0
  const frames = new Set<number>()
  const frame = (run: () => void) => {
    const id = requestAnimationFrame(() => {
      frames.delete(id)
      run()
    })
    frames.add(id)
  }
  onCleanup(() => {
    for (const id of frames) cancelAnimationFrame(id)
  })

  const visible = (element: HTMLElement) => {
    const style = getComputedStyle(element)
    return style.pointerEvents !== "none" && style.opacity !== "0"
  }

  function centre(file: string, id: string, mine: number, attempt: number) {
    if (mine !== generation || !scroller) return
    // Matched by attribute value rather than a selector: paths may hold any character.
    const item = Array.from(scroller.querySelectorAll<HTMLElement>('[data-slot="session-review-accordion-item"]')).find(
      (element) => element.dataset.file === file,
    )
    const marker = Array.from(item?.querySelectorAll<HTMLElement>("[data-comment-id]") ?? []).find(
      (element) => element.dataset.commentId === id,
    )
    const target = marker && visible(marker) ? marker : undefined
    // A file far from the view has no body yet: bringing the file itself near builds it.
    const fallback = item?.querySelector<HTMLElement>('[data-slot="session-review-diff-wrapper"]') ?? item
    const chosen = target ?? fallback
    if (chosen) {
      const box = chosen.getBoundingClientRect()
      const outer = scroller.getBoundingClientRect()
      const middle = box.top - outer.top + scroller.scrollTop + box.height / 2
      scroller.scrollTop = Math.max(0, middle - scroller.clientHeight / 2)
    }
    if (target || attempt >= FOCUS_FRAMES) return
    frame(() => centre(file, id, mine, attempt + 1))
  }

  createEffect(
    on(
      () => props.focusedComment,
      (focus) => {
        if (!focus) return
        const mine = ++generation
        const comment = untrack(() => props.comments ?? []).find((item) => item.id === focus.id)
        setState({ opened: { file: focus.file, id: focus.id }, commenting: undefined })
        if (comment) setState("selected", { file: focus.file, range: comment.selection })
        if (!untrack(open).includes(focus.file)) setOpen([...untrack(open), focus.file])
        frame(() => centre(focus.file, focus.id, mine, 0))
        frame(() => props.onFocusedCommentChange?.(null))
      },
    ),
  )

  const commentsOf = createMemo(() => {
    const byFile = new Map<string, ReviewComment[]>()
    for (const comment of props.comments ?? []) {
      const list = byFile.get(comment.file)
      if (list) list.push(comment)
      else byFile.set(comment.file, [comment])
    }
    return byFile
  })

  const byPath = createMemo(() => new Map(props.diffs.map((diff) => [diff.file, diff])))
  const paths = createMemo(() => props.diffs.map((diff) => diff.file), undefined, {
    equals: (a, b) => a.length === b.length && a.every((path, index) => path === b[index]),
  })

  // A long list arrives over a few frames, the top first; the rows still to come hold their room.
  const shown = createProgressiveCount(() => paths().length)
  const shownPaths = createMemo(() => paths().slice(0, shown()))
  const pendingHeight = () => (paths().length - shown()) * COLLAPSED_ROW

  const select = (file: string, range: SelectedLineRange | null) =>
    setState("selected", range ? { file, range } : undefined)

  return (
    <div
      ref={(element) => {
        scroller = element
        setRoot(element)
        props.scrollRef?.(element)
      }}
      data-component="session-review"
      class={props.classes?.root}
      onScroll={(event) => props.onScroll?.(event)}
    >
      <div data-slot="session-review-header" class={props.classes?.header}>
        <div data-slot="session-review-title">{props.title ?? <span data-slot="session-review-title-text">{i18n.t("ui.sessionReview.title")}</span>}</div>
        <div data-slot="session-review-actions">
          <Show when={props.diffs.length > 0 && props.onDiffStyleChange}>
            <RadioGroup
              size="small"
              options={["unified", "split"] as const}
              current={props.diffStyle ?? "unified"}
              label={(style) => i18n.t(`ui.sessionReview.diffStyle.${style}`)}
              onSelect={(style) => style && props.onDiffStyleChange?.(style)}
            />
          </Show>
          <Show when={props.diffs.length > 0}>
            <Button variant="ghost" size="small" icon="chevron-grabber-vertical" onClick={toggleAll}>
              {anyOpen() ? i18n.t("ui.sessionReview.collapseAll") : i18n.t("ui.sessionReview.expandAll")}
            </Button>
          </Show>
        </div>
      </div>
      <div data-slot="session-review-container" class={props.classes?.container}>
        <Show when={props.diffs.length > 0} fallback={props.empty}>
          <div
            data-slot="session-review-accordion"
            onKeyDown={(event) => {
              if (moveHeaderFocus(event.currentTarget, event)) event.preventDefault()
            }}
          >
            {/* Keyed by path: an item keeps its state while the list around it changes. */}
            <For each={shownPaths()}>
              {(path) => (
                <Show when={byPath().get(path)}>
                  {(diff) => (
                    <ReviewItem
                      diff={diff()}
                      expanded={openSet().has(path)}
                      onExpandedChange={(expanded) => setExpanded(path, expanded)}
                      scrollRoot={root()}
                      reach={reach}
                      mounts={mounts}
                      diffStyle={props.diffStyle ?? "unified"}
                      comments={commentsOf().get(path) ?? EMPTY}
                      state={state}
                      setState={setState}
                      select={select}
                      onViewFile={props.onViewFile}
                      readFile={props.readFile}
                      onLineComment={props.onLineComment}
                      onDiffRendered={() => props.onDiffRendered?.()}
                    />
                  )}
                </Show>
              )}
            </For>
            <Show when={pendingHeight() > 0}>
              <div data-slot="session-review-pending-rows" style={{ height: `${pendingHeight()}px` }} />
            </Show>
          </div>
        </Show>
      </div>
    </div>
  )
}
