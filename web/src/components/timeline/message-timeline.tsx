// STAND-IN for the message timeline, which is built alongside the session page and takes this
// file's place: the same export names and properties, drawing only the header (title editing and
// the More menu) and a plain list of turns.

import { DropdownMenu } from "@larkspan/ui/dropdown-menu"
import { IconButton } from "@larkspan/ui/icon-button"
import { For, type JSX, onCleanup, Show } from "solid-js"
import { useSync } from "../../context/sync"
import type { Part, UserMessage } from "../../sdk"

type Translate = (key: string, params?: Record<string, string | number>) => string

export interface MessageTimelineProps {
  mobileChanges: boolean
  mobileFallback: JSX.Element
  scroll: { overflow: boolean; bottom: boolean }
  onResumeScroll: () => void
  setScrollRef: (element: HTMLDivElement | undefined) => void
  setContentRef: (element: HTMLDivElement | undefined) => void
  onScheduleScrollState: (element: HTMLDivElement) => void
  onAutoScrollHandleScroll: () => void
  onAutoScrollInteraction: (event: MouseEvent) => void
  onMarkScrollGesture: (target?: EventTarget | null) => void
  hasScrollGesture: () => boolean
  isDesktop: boolean
  onScrollSpyScroll: () => void
  showHeader: boolean
  centered: boolean
  title?: string
  parentID?: string
  sessionID: string
  titleState: { editing: boolean; draft: string; saving: boolean; menuOpen: boolean; pendingRename: boolean }
  titleRef: (element: HTMLInputElement) => void
  openTitleEditor: () => void
  closeTitleEditor: () => void
  saveTitleEditor: () => void
  onTitleDraft: (value: string) => void
  onTitleMenuOpen: (open: boolean) => void
  onTitlePendingRename: (value: boolean) => void
  onNavigateParent: () => void
  onArchiveSession: (sessionID: string) => void
  onDeleteSession: (sessionID: string) => void
  turnStart: number
  onRenderEarlier: () => void
  historyMore: boolean
  historyLoading: boolean
  onLoadEarlier: () => void
  renderedUserMessages: UserMessage[]
  anchor: (messageID: string) => string
  onRegisterMessage: (element: HTMLElement, messageID: string) => void
  onUnregisterMessage: (messageID: string) => void
  lastUserMessageID?: string
  expanded: Record<string, boolean>
  onToggleExpanded: (messageID: string) => void
  t: Translate
}

const textOf = (parts: readonly Part[] | undefined) =>
  (parts ?? [])
    .filter((part): part is Extract<Part, { type: "text" }> => part.type === "text" && !part.synthetic)
    .map((part) => part.text)
    .join("")

export function MessageTimeline(props: MessageTimelineProps) {
  const sync = useSync()
  const replies = (messageID: string) =>
    (sync.data.message[props.sessionID] ?? []).filter(
      (message) => message.role === "assistant" && message.parentID === messageID,
    )

  return (
    <Show when={!props.mobileChanges} fallback={props.mobileFallback}>
      <div data-component="session-timeline" class="flex h-full min-h-0 flex-col" style={{ "--session-title-height": props.showHeader ? "40px" : "0px" }}>
        <Show when={props.showHeader}>
          <TimelineHeader {...props} />
        </Show>
        <div
          ref={(element) => props.setScrollRef(element)}
          data-slot="session-timeline-scroll"
          class="min-h-0 flex-1 overflow-y-auto px-4 py-3"
          onScroll={(event) => props.onScheduleScrollState(event.currentTarget)}
        >
          <Show when={props.turnStart > 0}>
            <button type="button" data-slot="session-timeline-render-earlier" class="text-sm underline" onClick={() => props.onRenderEarlier()}>
              {props.t("session.messages.renderEarlier")}
            </button>
          </Show>
          <Show when={props.historyMore}>
            <button
              type="button"
              data-slot="session-timeline-load-earlier"
              class="text-sm underline"
              disabled={props.historyLoading}
              onClick={() => props.onLoadEarlier()}
            >
              {props.historyLoading ? props.t("session.messages.loadingEarlier") : props.t("session.messages.loadEarlier")}
            </button>
          </Show>
          <div ref={(element) => props.setContentRef(element)} role="log" class="flex flex-col gap-4">
            <For each={props.renderedUserMessages}>
              {(message) => (
                <div
                  id={props.anchor(message.id)}
                  data-message-id={message.id}
                  ref={(element) => {
                    props.onRegisterMessage(element, message.id)
                    onCleanup(() => props.onUnregisterMessage(message.id))
                  }}
                  class="flex flex-col gap-1"
                >
                  <p data-slot="session-turn-user" class="font-medium">
                    {textOf(sync.data.part[message.id])}
                  </p>
                  <For each={replies(message.id)}>
                    {(reply) => (
                      <p data-slot="session-turn-response" class="text-(--text-weak) whitespace-pre-wrap">
                        {textOf(sync.data.part[reply.id])}
                      </p>
                    )}
                  </For>
                </div>
              )}
            </For>
          </div>
        </div>
      </div>
    </Show>
  )
}

function TimelineHeader(props: MessageTimelineProps) {
  return (
    <div data-component="session-timeline-header" class="sticky top-0 z-10 flex h-10 items-center gap-2 px-4">
      <Show when={props.parentID}>
        <IconButton icon="arrow-left" variant="ghost" aria-label={props.t("common.goBack")} onClick={() => props.onNavigateParent()} />
      </Show>
      <Show
        when={props.titleState.editing}
        fallback={
          <h1 data-slot="session-timeline-title" class="min-w-0 flex-1 truncate font-medium" onDblClick={() => props.openTitleEditor()}>
            {props.title}
          </h1>
        }
      >
        <input
          ref={(element) => props.titleRef(element)}
          data-slot="session-timeline-title-input"
          class="min-w-0 flex-1"
          value={props.titleState.draft}
          disabled={props.titleState.saving}
          onInput={(event) => props.onTitleDraft(event.currentTarget.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault()
              props.saveTitleEditor()
            } else if (event.key === "Escape") {
              event.preventDefault()
              props.closeTitleEditor()
            }
          }}
          onBlur={() => props.closeTitleEditor()}
        />
      </Show>
      <DropdownMenu open={props.titleState.menuOpen} onOpenChange={(open) => props.onTitleMenuOpen(open)}>
        <DropdownMenu.Trigger as={IconButton} icon="dot-grid" variant="ghost" aria-label={props.t("common.moreOptions")} />
        <DropdownMenu.Portal>
          <DropdownMenu.Content
            onCloseAutoFocus={(event: Event) => {
              if (!props.titleState.pendingRename) return
              event.preventDefault()
              props.onTitlePendingRename(false)
              props.openTitleEditor()
            }}
          >
            <DropdownMenu.Item
              onSelect={() => {
                props.onTitlePendingRename(true)
                props.onTitleMenuOpen(false)
              }}
            >
              <DropdownMenu.ItemLabel>{props.t("common.rename")}</DropdownMenu.ItemLabel>
            </DropdownMenu.Item>
            <DropdownMenu.Item onSelect={() => props.onArchiveSession(props.sessionID)}>
              <DropdownMenu.ItemLabel>{props.t("common.archive")}</DropdownMenu.ItemLabel>
            </DropdownMenu.Item>
            <DropdownMenu.Separator />
            <DropdownMenu.Item onSelect={() => props.onDeleteSession(props.sessionID)}>
              <DropdownMenu.ItemLabel>{props.t("common.delete")}</DropdownMenu.ItemLabel>
            </DropdownMenu.Item>
          </DropdownMenu.Content>
        </DropdownMenu.Portal>
      </DropdownMenu>
    </div>
  )
}
