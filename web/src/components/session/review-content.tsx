// The review the page shows in the desktop panel and in the narrow window's "changes" tab: the
// last turn's or the whole session's changes, with the selector between the two.

import type { SelectedLineRange } from "@larkspan/ui/code/types"
import type { ReviewDiff } from "@larkspan/ui/session-review"
import { Select } from "@larkspan/ui/select"
import { Match, Switch } from "solid-js"
import type { CommentsValue } from "../../context/comments"
import { EmptyState } from "./empty-state"
import { type DiffStyle, type ReviewView, SessionReviewTab } from "./session-review-tab"

export type ChangesMode = "session" | "turn"

export interface ReviewContentProps {
  variant: "desktop" | "mobile"
  sessionID: string | undefined
  changes: ChangesMode
  onChangesChange: (mode: ChangesMode) => void
  turnDiffs: readonly ReviewDiff[]
  sessionDiffs: readonly ReviewDiff[]
  hasReview: boolean
  diffsReady: boolean
  view: ReviewView
  diffStyle: DiffStyle
  onDiffStyleChange: (style: DiffStyle) => void
  comments: CommentsValue
  onLineComment: (input: { file: string; selection: SelectedLineRange; comment: string; preview?: string }) => void
  onViewFile: (path: string) => void
  /** The prompt dock's height in pixels, 0 before it is measured. */
  promptHeight: number
  t: (key: string, params?: Record<string, string | number>) => string
}

const MODES: readonly ChangesMode[] = ["session", "turn"]

export function ReviewContent(props: ReviewContentProps) {
  const mobile = () => props.variant === "mobile"
  const title = () => (
    <Select
      options={MODES}
      current={props.changes}
      label={(mode) => props.t(mode === "turn" ? "ui.sessionReview.title.lastTurn" : "ui.sessionReview.title")}
      onSelect={(mode) => mode && props.onChangesChange(mode)}
      variant="ghost"
      size="large"
      valueClass="font-medium text-(--text-strong)"
    />
  )
  const review = (diffs: () => readonly ReviewDiff[], empty?: string) => (
    <SessionReviewTab
      diffs={diffs}
      view={props.view}
      title={title()}
      empty={empty ? <EmptyState text={empty} /> : undefined}
      diffStyle={mobile() ? "unified" : props.diffStyle}
      onDiffStyleChange={mobile() ? undefined : props.onDiffStyleChange}
      onViewFile={props.onViewFile}
      onLineComment={props.onLineComment}
      comments={props.comments.all()}
      focusedComment={props.comments.focus()}
      onFocusedCommentChange={(focus) => (focus ? props.comments.setFocus(focus) : props.comments.clearFocus())}
      classes={
        mobile()
          ? { root: "", header: "px-3", container: "px-3" }
          : undefined
      }
    />
  )

  return (
    <div
      data-component="session-review-content"
      data-variant={props.variant}
      class="flex h-full min-h-0 flex-col overflow-hidden"
      style={
        mobile()
          ? { "padding-bottom": props.promptHeight > 0 ? `${props.promptHeight + 32}px` : "calc(8rem + 32px)" }
          : undefined
      }
    >
      <Switch fallback={<EmptyState text={props.t("session.review.empty")} />}>
        <Match when={props.sessionID && props.changes === "turn"}>
          {review(() => props.turnDiffs, props.t("session.review.noChanges"))}
        </Match>
        <Match when={props.hasReview && !props.diffsReady}>
          <div data-slot="session-review-loading" class="p-6 text-sm text-(--text-weak)">
            {props.t("session.review.loadingChanges")}
          </div>
        </Match>
        <Match when={props.hasReview}>{review(() => props.sessionDiffs)}</Match>
      </Switch>
    </div>
  )
}
