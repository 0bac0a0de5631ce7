// `SessionReviewTab`: the review wired to the session's view state (expanded files and scroll
// position, remembered per session) and to the server for image contents.

import type { SelectedLineRange } from "@larkspan/ui/code/types"
import { type ReviewComment, type ReviewDiff, SessionReview } from "@larkspan/ui/session-review"
import { type Accessor, createEffect, type JSX, on, onCleanup } from "solid-js"
import type { ScrollPosition } from "../../context/layout"
import { useSDK } from "../../context/sdk"
import { createKeptScroll } from "./kept-scroll"

export type DiffStyle = "unified" | "split"

export interface ReviewView {
  scroll(pane: string): ScrollPosition | undefined
  setScroll(pane: string, position: ScrollPosition): void
  review: { open(): string[] | undefined; setOpen(next: string[]): void }
}

export interface SessionReviewTabProps {
  diffs: Accessor<readonly ReviewDiff[]>
  view: ReviewView
  title?: JSX.Element
  empty?: JSX.Element
  diffStyle: DiffStyle
  onDiffStyleChange?: (style: DiffStyle) => void
  onViewFile?: (path: string) => void
  onLineComment?: (input: { file: string; selection: SelectedLineRange; comment: string; preview?: string }) => void
  comments?: readonly ReviewComment[]
  focusedComment?: { file: string; id: string } | null
  onFocusedCommentChange?: (focus: { file: string; id: string } | null) => void
  onScrollRef?: (element: HTMLDivElement) => void
  classes?: { root?: string; header?: string; container?: string }
}

const PANE = "review"

export function SessionReviewTab(props: SessionReviewTabProps) {
  const sdk = useSDK()
  let scroller: HTMLDivElement | undefined
  const frames = new Set<number>()
  const nextFrame = (run: () => void) => {
    const id = requestAnimationFrame(() => {
      frames.delete(id)
      run()
    })
    frames.add(id)
  }
  onCleanup(() => {
    for (const id of frames) cancelAnimationFrame(id)
  })

  async function readFile(path: string) {
    try {
      return (await sdk.client.file.read({ path })).data
    } catch {
      return undefined
    }
  }

  let saving = false
  const save = () => {
    if (saving) return
    saving = true
    nextFrame(() => {
      saving = false
      if (scroller) props.view.setScroll(PANE, { x: scroller.scrollLeft, y: scroller.scrollTop })
    })
  }

  const kept = createKeptScroll(
    () => scroller,
    () => props.view.scroll(PANE),
  )
  const restore = () => kept.restore()
  createEffect(
    on(
      () => props.diffs().length,
      () => {
        kept.rearm()
        nextFrame(restore)
      },
      { defer: true },
    ),
  )

  const classes = () => ({ root: "pb-40", header: "px-6", container: "px-6", ...props.classes })

  return (
    <SessionReview
      diffs={props.diffs()}
      title={props.title}
      empty={props.empty}
      open={props.view.review.open()}
      onOpenChange={(next) => props.view.review.setOpen(next)}
      diffStyle={props.diffStyle}
      onDiffStyleChange={props.onDiffStyleChange}
      onViewFile={props.onViewFile}
      readFile={readFile}
      onLineComment={props.onLineComment}
      comments={props.comments}
      focusedComment={props.focusedComment}
      onFocusedCommentChange={props.onFocusedCommentChange}
      scrollRef={(element) => {
        scroller = element
        props.onScrollRef?.(element)
        restore()
      }}
      onScroll={() => {
        kept.scrolled()
        save()
      }}
      onDiffRendered={() => nextFrame(restore)}
      classes={classes()}
    />
  )
}
