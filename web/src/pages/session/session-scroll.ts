// Everything the session column does with scrolling: following the newest turn, the window of
// rendered turns and its backfill, the scroll state behind the jump-to-bottom button, the spy that
// knows which prompt is on screen, the address hash and stepping between prompts.

import { createAutoScroll } from "@larkspan/ui/auto-scroll"
import { createComputed, createEffect, createMemo, on, onCleanup, untrack } from "solid-js"
import type { UserMessage } from "../../sdk"
import { useSessionHashScroll } from "./hash-scroll"
import { anchor, messageTargetByOffset } from "./message-navigation"
import { createScrollSpy } from "./scroll-spy"
import { createScrollStateUpdater, GESTURE_WINDOW_MS, gestureBelongsTo, nearEnd } from "./scroll-state"
import type { PageStores } from "./stores"
import { createTurnBackfill, initialTurnStart } from "./turn-window"

export interface SessionScrollDeps {
  stores: PageStores
  sessionKey(): string
  sessionID(): string | undefined
  messagesReady(): boolean
  visibleUserMessages(): UserMessage[]
  activeMessage(): UserMessage | undefined
  consumePendingMessage(key: string): string | undefined
}

export function createSessionScroll(deps: SessionScrollDeps) {
  const { page, setPage, view, setView } = deps.stores
  let scroller: HTMLElement | undefined
  let content: HTMLElement | undefined

  // The page follows the bottom unless the user has scrolled away.
  const autoScroll = createAutoScroll({ working: () => true, overflowAnchor: "dynamic" })

  const scrollState = createScrollStateUpdater({
    current: () => page.scroll,
    write: (state) => setPage("scroll", state),
  })
  onCleanup(scrollState.dispose)
  const { updateScrollState, scheduleScrollState } = scrollState
  const scheduleColumnState = () => scroller && scheduleScrollState(scroller)

  const spy = createScrollSpy({
    onActive(id) {
      if (view.messageId !== id) setView("messageId", id)
    },
  })
  onCleanup(() => spy.destroy())

  // --- the window of rendered turns ---

  const backfill = createTurnBackfill({
    turnStart: () => view.turnStart,
    setTurnStart: (start) => setView("turnStart", start),
    scroller: () => scroller,
    firstTurn: () => scroller?.querySelector<HTMLElement>("[data-message-id]") ?? undefined,
  })
  onCleanup(() => backfill.cancel())

  // A session already in the store is windowed too: opening it renders its newest turns only.
  // What the window was last set for: until the reaction below has run for a new session or a new
  // readiness, the list already renders the window it is about to set (the timeline may mount
  // and read the list before the reaction runs, and every turn would be drawn once for nothing).
  let windowed: { id: string | undefined; ready: boolean } = { id: undefined, ready: false }
  const openingStart = (id: string | undefined, ready: boolean, count: number) =>
    id && ready ? initialTurnStart(count) : 0
  createComputed(
    on([deps.sessionID, deps.messagesReady], ([id, ready]) => {
      backfill.cancel()
      windowed = { id, ready }
      setView("turnStart", openingStart(id, ready, untrack(deps.visibleUserMessages).length))
      if (id && ready) backfill.schedule()
    }),
  )

  const renderedUserMessages = createMemo(() => {
    const all = deps.visibleUserMessages()
    const id = deps.sessionID()
    const ready = deps.messagesReady()
    const current = view.turnStart
    const start = id === windowed.id && ready === windowed.ready ? current : openingStart(id, ready, all.length)
    return start <= 0 ? all : all.slice(start)
  })

  // --- gestures ---

  function markScrollGesture(target?: EventTarget | null) {
    if (!gestureBelongsTo(scroller, target)) return
    setPage("scrollGesture", Date.now())
  }
  const hasScrollGesture = () => Date.now() - page.scrollGesture < GESTURE_WINDOW_MS

  // --- the address hash ---

  const hash = useSessionHashScroll({
    sessionKey: deps.sessionKey,
    sessionID: deps.sessionID,
    messagesReady: deps.messagesReady,
    visibleUserMessages: deps.visibleUserMessages,
    turnStart: () => view.turnStart,
    currentMessageId: () => view.messageId,
    pendingMessage: () => page.pendingMessage,
    setPendingMessage: (id) => setPage("pendingMessage", id),
    setActiveMessage: (message) => setView("messageId", message?.id),
    setTurnStart: (start) => setView("turnStart", start),
    scheduleTurnBackfill: () => backfill.schedule(),
    autoScroll,
    scroller: () => scroller,
    anchor,
    scheduleScrollState,
    consumePendingMessage: deps.consumePendingMessage,
  })

  function resumeScroll() {
    setView("messageId", undefined)
    autoScroll.forceScrollToBottom()
    hash.clearMessageHash()
    scheduleColumnState()
  }

  function navigateMessageByOffset(offset: number) {
    const target = messageTargetByOffset(deps.visibleUserMessages(), deps.activeMessage()?.id, offset)
    if (target.kind === "none") return
    if (target.kind === "resume") return resumeScroll()
    autoScroll.pause()
    hash.scrollToMessage(target.message, "auto")
  }

  createEffect(
    on(
      autoScroll.userScrolled,
      (scrolled) => {
        if (scrolled) return
        setView("messageId", undefined)
        hash.clearMessageHash()
      },
      { defer: true },
    ),
  )

  createEffect(on(deps.sessionKey, () => spy.clear(), { defer: true }))

  // --- content and prompt dock sizes ---

  const contentObserver =
    typeof ResizeObserver === "undefined"
      ? undefined
      : new ResizeObserver(() => {
          scheduleColumnState()
          spy.markDirty()
        })
  onCleanup(() => contentObserver?.disconnect())

  let dockObserver: ResizeObserver | undefined
  onCleanup(() => dockObserver?.disconnect())
  function setPromptDockRef(element: HTMLElement | undefined) {
    dockObserver?.disconnect()
    dockObserver = undefined
    if (!element || typeof ResizeObserver === "undefined") return
    dockObserver = new ResizeObserver(() => {
      const height = Math.ceil(element.getBoundingClientRect().height)
      if (height === view.promptHeight) return
      const column = scroller
      // Where the dock shares the column's height, the column has already shrunk when this runs:
      // the last measured state says where the view was before.
      const stick = column !== undefined && (nearEnd(column) || page.scroll.bottom)
      setView("promptHeight", height)
      if (column && stick) requestAnimationFrame(() => column.scrollTo({ top: column.scrollHeight, behavior: "instant" }))
      scheduleColumnState()
      spy.markDirty()
    })
    dockObserver.observe(element)
  }

  function setScrollRef(element: HTMLElement | undefined) {
    scroller = element
    autoScroll.scrollRef(element)
    spy.setContainer(element)
    if (element) scheduleScrollState(element)
  }

  function setContentRef(element: HTMLElement | undefined) {
    if (content) contentObserver?.unobserve(content)
    content = element
    if (element) contentObserver?.observe(element)
    autoScroll.contentRef(element)
    scheduleColumnState()
  }

  return {
    autoScroll,
    updateScrollState,
    scheduleScrollState,
    resumeScroll,
    markScrollGesture,
    hasScrollGesture,
    navigateMessageByOffset,
    setPromptDockRef,
    clearMessageHash: hash.clearMessageHash,
    scrollToMessage: hash.scrollToMessage,
    applyHash: hash.applyHash,
    /** What the timeline takes of all this. */
    timeline: {
      get scroll() {
        return page.scroll
      },
      get turnStart() {
        return view.turnStart
      },
      get renderedUserMessages() {
        return renderedUserMessages()
      },
      onRenderEarlier: () => setView("turnStart", 0),
      anchor,
      onRegisterMessage: (element: HTMLElement, id: string) => spy.register(element, id),
      onUnregisterMessage: (id: string) => spy.unregister(id),
      onScrollSpyScroll: () => spy.onScroll(),
      onAutoScrollHandleScroll: () => autoScroll.handleScroll(),
      onAutoScrollInteraction: () => autoScroll.handleInteraction(),
      onMarkScrollGesture: markScrollGesture,
      hasScrollGesture,
      onScheduleScrollState: scheduleScrollState,
      onResumeScroll: resumeScroll,
      setScrollRef,
      setContentRef,
    },
  }
}

export type SessionScroll = ReturnType<typeof createSessionScroll>
