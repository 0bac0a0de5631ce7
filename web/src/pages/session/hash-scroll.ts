// The address hash names a turn ("#message-<id>"): opening such an address, or a message picked in
// the sidebar, scrolls to that turn once it is rendered. The hash is always replaced, never
// pushed, so moving between turns adds no history entries.

import { createEffect, on, onCleanup, untrack } from "solid-js"
import type { AutoScroll } from "@larkspan/ui/auto-scroll"
import { messageIdFromHash } from "./message-navigation"

export interface HashScrollMessage {
  id: string
}

export interface SessionHashScrollInput<T extends HashScrollMessage> {
  sessionKey(): string
  sessionID(): string | undefined
  messagesReady(): boolean
  visibleUserMessages(): readonly T[]
  turnStart(): number
  currentMessageId(): string | undefined
  pendingMessage(): string | undefined
  setPendingMessage(id: string | undefined): void
  setActiveMessage(message: T | undefined): void
  setTurnStart(start: number): void
  scheduleTurnBackfill(): void
  autoScroll: Pick<AutoScroll, "pause" | "forceScrollToBottom">
  scroller(): HTMLElement | undefined
  anchor(id: string): string
  scheduleScrollState(element: HTMLElement): void
  /** The Layout's pending message of a session key (set by the sidebar, expires after a while). */
  consumePendingMessage(key: string): string | undefined
  requestFrame?: (callback: () => void) => number
}

export function useSessionHashScroll<T extends HashScrollMessage>(input: SessionHashScrollInput<T>) {
  const requestFrame = input.requestFrame ?? ((callback: () => void) => requestAnimationFrame(callback))

  function clearMessageHash() {
    if (!location.hash) return
    history.replaceState(history.state, "", location.pathname + location.search)
  }

  function updateHash(id: string) {
    history.replaceState(history.state, "", `#${input.anchor(id)}`)
  }

  function scrollToElement(element: HTMLElement, behavior: ScrollBehavior) {
    const container = input.scroller()
    if (!container) return false
    const top = element.getBoundingClientRect().top - container.getBoundingClientRect().top + container.scrollTop
    container.scrollTo({ top, behavior })
    return true
  }

  const elementOf = (id: string) => document.getElementById(input.anchor(id)) ?? undefined

  function scrollToMessage(message: T, behavior: ScrollBehavior = "smooth") {
    input.setActiveMessage(message)
    const index = input.visibleUserMessages().findIndex((item) => item.id === message.id)
    if (index !== -1 && index < input.turnStart()) {
      input.setTurnStart(index)
      input.scheduleTurnBackfill()
      const attempt = (retry: boolean) => {
        const element = elementOf(message.id)
        if (element) scrollToElement(element, behavior)
        else if (retry) requestFrame(() => attempt(false))
      }
      requestFrame(() => attempt(true))
      updateHash(message.id)
      return
    }
    const element = elementOf(message.id)
    if (!element) {
      updateHash(message.id)
      requestFrame(() => {
        const later = elementOf(message.id)
        if (later) scrollToElement(later, behavior)
      })
      return
    }
    if (scrollToElement(element, behavior)) {
      updateHash(message.id)
      return
    }
    requestFrame(() => {
      const later = elementOf(message.id)
      if (later) scrollToElement(later, behavior)
      updateHash(message.id)
    })
  }

  function toBottom() {
    input.autoScroll.forceScrollToBottom()
    const container = input.scroller()
    if (container) input.scheduleScrollState(container)
  }

  function applyHash(behavior: ScrollBehavior) {
    const hash = location.hash.slice(1)
    if (!hash) return toBottom()
    const id = messageIdFromHash(hash)
    if (id !== undefined) {
      input.autoScroll.pause()
      const message = input.visibleUserMessages().find((item) => item.id === id)
      if (message) scrollToMessage(message, behavior)
      return
    }
    let named: HTMLElement | null = null
    try {
      named = document.getElementById(decodeURIComponent(hash))
    } catch {
      named = document.getElementById(hash)
    }
    if (!named) return toBottom()
    input.autoScroll.pause()
    scrollToElement(named, behavior)
  }

  createEffect(
    on(input.sessionKey, (key) => {
      if (!input.sessionID()) return
      const pending = input.consumePendingMessage(key)
      if (pending) input.setPendingMessage(pending)
    }),
  )

  createEffect(() => {
    if (!input.sessionID() || !input.messagesReady()) return
    requestFrame(() => applyHash("auto"))
  })

  createEffect(
    on([input.messagesReady, () => input.visibleUserMessages().length, input.turnStart], ([ready]) => {
      if (!input.sessionID() || !ready) return
      untrack(() => {
        const pending = input.pendingMessage()
        const target = pending ?? messageIdFromHash(location.hash)
        if (!target || target === input.currentMessageId()) return
        const message = input.visibleUserMessages().find((item) => item.id === target)
        if (!message) return
        if (pending === target) input.setPendingMessage(undefined)
        input.autoScroll.pause()
        requestFrame(() => scrollToMessage(message, "auto"))
      })
    }),
  )

  createEffect(() => {
    if (!input.sessionID() || !input.messagesReady()) return
    const onHashChange = () => requestFrame(() => applyHash("auto"))
    window.addEventListener("hashchange", onHashChange)
    onCleanup(() => window.removeEventListener("hashchange", onHashChange))
  })

  return { clearMessageHash, updateHash, scrollToMessage, applyHash }
}
