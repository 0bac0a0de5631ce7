// SEAMS: small stand-ins for the pieces of the session page that later work provides, with the
// properties the page already passes them: the header's title-bar buttons, the mobile tabs, the
// new-session view, the side panel and the terminal panel.

import { IconButton } from "@larkspan/ui/icon-button"
import { ResizeHandle } from "@larkspan/ui/resize-handle"
import { Show } from "solid-js"
import { useSDK } from "../../context/sdk"
import type { SelectedLineRange } from "@larkspan/ui/code"
import { SortableTabs } from "./sortable-tabs"
import { SessionFiles } from "../../components/file-tabs/session-files"

type Translate = (key: string, params?: Record<string, string | number>) => string

/** Stands for `SessionHeader`, which draws its buttons into the window's title bar. */
export function SessionHeader() {
  return null
}

export interface SessionMobileTabsProps {
  open: boolean
  hasReview: boolean
  reviewCount: number
  onSession: () => void
  onChanges: () => void
  t: Translate
}

/** Stands for `SessionMobileTabs`. */
export function SessionMobileTabs(props: SessionMobileTabsProps) {
  return (
    <Show when={props.open}>
      <div data-component="session-mobile-tabs" role="tablist" class="grid shrink-0 grid-cols-2">
        <button type="button" role="tab" onClick={() => props.onSession()}>
          {props.t("session.tab.session")}
        </button>
        <button type="button" role="tab" onClick={() => props.onChanges()}>
          {props.hasReview
            ? props.t("session.review.filesChanged", { count: props.reviewCount })
            : props.t("session.review.change.other")}
        </button>
      </div>
    </Show>
  )
}

/** Stands for `NewSessionView`: where a new session will run. */
export function NewSessionView(props: { worktree: string; t: Translate }) {
  const sdk = useSDK()
  return (
    <div data-component="new-session-view" class="flex h-full flex-col items-center justify-center gap-1">
      <p class="font-medium">{props.t("command.session.new")}</p>
      <p data-slot="session-page-directory" class="text-sm">
        {sdk.directory}
      </p>
      <p class="text-sm text-(--text-weak)">
        {props.worktree === "main" ? props.t("session.new.worktree.main") : props.worktree}
      </p>
    </div>
  )
}

export interface SessionSidePanelProps {
  open: boolean
  reviewOpen: boolean
  width: number | undefined
  tabs: string[]
  reviewCount: number
  activeDraggable?: string
  onDragStart?: (id: string) => void
  onDragOver?: (dragged: string, over: string) => void
  onDragEnd?: () => void
  addCommentToContext?: (input: {
    file: string
    selection: SelectedLineRange
    comment: string
    preview?: string
    origin: "review" | "file"
  }) => void
  t: Translate
}

/** Stands for `SessionSidePanel` (review, file tabs and file tree). */
export function SessionSidePanel(props: SessionSidePanelProps) {
  return (
    <Show when={props.open}>
      <aside
        data-component="session-side-panel"
        class="flex min-h-0 min-w-0 flex-1 flex-col border-x p-3"
        style={{ width: props.width === undefined ? undefined : `${props.width}px` }}
      >
        <p class="text-sm font-medium">{props.t("session.panel.reviewAndFiles")}</p>
        <Show when={props.reviewOpen}>
          <p class="text-sm">
            {props.reviewCount > 0
              ? props.t("session.review.filesChanged", { count: props.reviewCount })
              : props.t("session.review.empty")}
          </p>
        </Show>
        <div role="tablist" class="flex flex-wrap gap-1">
          <SortableTabs
            ids={props.tabs}
            tab={(tab) => (
              <span role="tab" data-slot="session-side-panel-tab" class="truncate text-xs">
                {tab}
              </span>
            )}
            onDragStart={(id) => props.onDragStart?.(id)}
            onDragOver={(dragged, over) => props.onDragOver?.(dragged, over)}
            onDragEnd={() => props.onDragEnd?.()}
          />
        </div>
        <SessionFiles />
      </aside>
    </Show>
  )
}

