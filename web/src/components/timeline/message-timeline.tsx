import { Button } from "@larkspan/ui/button"
import { IconButton } from "@larkspan/ui/icon-button"
import { For, type JSX, onCleanup, onMount, Show } from "solid-js"
import type { UserMessage } from "../../sdk"
import { createScrollGestures } from "./scroll-gestures"
import { SessionTurn } from "./session-turn"
import { TimelineHeader } from "./timeline-header"

export interface TitleState {
  editing: boolean
  draft: string
  saving: boolean
  menuOpen: boolean
  pendingRename: boolean
}

export interface MessageTimelineProps {
  /** When true the column shows `mobileFallback` (the review) instead of the messages. */
  mobileChanges: boolean
  mobileFallback?: JSX.Element
  /** The scroll container's state: the jump-to-bottom button shows when it overflows and is not at the bottom. */
  scroll: { overflow: boolean; bottom: boolean }
  onResumeScroll: () => void
  setScrollRef: (element: HTMLDivElement | undefined) => void
  setContentRef: (element: HTMLDivElement | undefined) => void
  onScheduleScrollState: (element: HTMLElement) => void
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
  sessionID?: string
  titleState: TitleState
  titleRef: (element: HTMLInputElement) => void
  openTitleEditor: () => void
  closeTitleEditor: () => void
  saveTitleEditor: () => void | Promise<void>
  onTitleDraft: (value: string) => void
  onTitleMenuOpen: (open: boolean) => void
  onTitlePendingRename: (value: boolean) => void
  onNavigateParent: () => void
  onArchiveSession: (sessionID: string) => void
  onDeleteSession: (sessionID: string) => void
  /** Index of the first rendered turn. */
  turnStart: number
  onRenderEarlier: () => void
  historyMore: boolean
  historyLoading: boolean
  onLoadEarlier: () => void
  /** The user messages whose turns are drawn, oldest first. */
  renderedUserMessages: readonly UserMessage[]
  /** A turn's element id, from its user message id. */
  anchor: (messageID: string) => string
  onRegisterMessage: (element: HTMLElement, messageID: string) => void
  onUnregisterMessage: (messageID: string) => void
  lastUserMessageID?: string
  expanded: Record<string, boolean>
  onToggleExpanded: (messageID: string) => void
  /** The application's translator. */
  t: (key: string, params?: Record<string, string | number>) => string
}

function TurnSlot(props: { message: UserMessage; timeline: MessageTimelineProps }) {
  let element!: HTMLDivElement
  onMount(() => props.timeline.onRegisterMessage(element, props.message.id))
  onCleanup(() => props.timeline.onUnregisterMessage(props.message.id))
  // Once a frame has laid the turn out whole (and so recorded its height), it may be skipped
  // while out of view: the second frame's callback comes after the first frame's layout.
  let frame = requestAnimationFrame(() => {
    frame = requestAnimationFrame(() => element.setAttribute("data-sized", ""))
  })
  onCleanup(() => cancelAnimationFrame(frame))
  return (
    <div ref={element} id={props.timeline.anchor(props.message.id)} data-message-id={props.message.id}>
      <SessionTurn
        sessionID={props.message.sessionID}
        messageID={props.message.id}
        lastUserMessageID={props.timeline.lastUserMessageID}
        stepsExpanded={props.timeline.expanded[props.message.id] ?? false}
        onStepsExpandedToggle={() => props.timeline.onToggleExpanded(props.message.id)}
        classes={{ root: "min-w-0", container: "px-4" }}
      />
    </div>
  )
}

/** The session's column: title bar, earlier-message buttons, one turn per prompt, jump to bottom. */
export function MessageTimeline(props: MessageTimelineProps) {
  const gestures = createScrollGestures({
    onMarkScrollGesture: (target) => props.onMarkScrollGesture(target),
    hasScrollGesture: () => props.hasScrollGesture(),
    onScheduleScrollState: (element) => props.onScheduleScrollState(element),
    onAutoScrollHandleScroll: () => props.onAutoScrollHandleScroll(),
    onScrollSpyScroll: () => props.onScrollSpyScroll(),
    get isDesktop() {
      return props.isDesktop
    },
  })
  onCleanup(() => {
    props.setScrollRef(undefined)
    props.setContentRef(undefined)
  })

  return (
    <Show when={!props.mobileChanges} fallback={props.mobileFallback}>
      <div
        data-component="message-timeline"
        class="relative flex min-h-0 flex-1 flex-col"
        style={{ "--session-title-height": props.showHeader ? "40px" : "0px" }}
      >
        <div
          ref={(element) => props.setScrollRef(element)}
          data-slot="message-timeline-scroll"
          class="min-h-0 flex-1 overflow-y-auto"
          onScroll={gestures.onScroll}
          onPointerDown={gestures.onPointerDown}
          onWheel={gestures.onWheel}
          onTouchStart={gestures.onTouchStart}
          onTouchMove={gestures.onTouchMove}
          onTouchEnd={gestures.onTouchEnd}
          onTouchCancel={gestures.onTouchEnd}
          onClick={(event) => props.onAutoScrollInteraction(event)}
        >
          <Show when={props.showHeader}>
            <TimelineHeader {...props} />
          </Show>
          <div
            ref={(element) => props.setContentRef(element)}
            data-slot="message-timeline-content"
            class="flex flex-col gap-8 py-4"
            classList={{ "mx-auto w-full max-w-3xl": props.centered }}
          >
            <Show when={props.turnStart > 0 || props.historyMore}>
              <div class="flex justify-center gap-2">
                <Show when={props.turnStart > 0}>
                  <Button variant="ghost" size="small" onClick={() => props.onRenderEarlier()}>
                    {props.t("session.messages.renderEarlier")}
                  </Button>
                </Show>
                <Show when={props.historyMore}>
                  <Button
                    variant="ghost"
                    size="small"
                    disabled={props.historyLoading}
                    onClick={() => props.onLoadEarlier()}
                  >
                    {props.t(props.historyLoading ? "session.messages.loadingEarlier" : "session.messages.loadEarlier")}
                  </Button>
                </Show>
              </div>
            </Show>
            <div role="log" data-slot="message-timeline-list" class="flex flex-col gap-8">
              <For each={props.renderedUserMessages}>{(message) => <TurnSlot message={message} timeline={props} />}</For>
            </div>
          </div>
        </div>
        <Show when={props.scroll.overflow && !props.scroll.bottom}>
          <IconButton
            data-slot="message-timeline-jump"
            icon="arrow-down-to-line"
            class="absolute bottom-4 left-1/2 -translate-x-1/2 rounded-full shadow-md"
            aria-label={props.t("session.messages.jumpToLatest")}
            onClick={() => props.onResumeScroll()}
          />
        </Show>
      </div>
    </Show>
  )
}
