// The session page's three stores. Everything in them belongs to the open session and starts
// anew when the session key changes.

import { batch } from "solid-js"
import { createStore, reconcile } from "solid-js/store"

export interface PageState {
  responding: boolean
  pendingMessage?: string
  /** When the user last scrolled by hand, in milliseconds. */
  scrollGesture: number
  /** The terminal panel created its first terminal since it was opened. */
  autoCreated: boolean
  scroll: { overflow: boolean; bottom: boolean }
}

export interface TitleState {
  draft: string
  editing: boolean
  saving: boolean
  menuOpen: boolean
  pendingRename: boolean
}

export interface ViewState {
  activeDraggable?: string
  activeTerminalDraggable?: string
  /** User message id to whether its steps are expanded. */
  expanded: Record<string, boolean>
  /** The turn shown; absent follows the newest turn. */
  messageId?: string
  turnStart: number
  mobileTab: "session" | "changes"
  changes: "session" | "turn"
  promptHeight: number
}

export const initialTitle = (): TitleState => ({
  draft: "",
  editing: false,
  saving: false,
  menuOpen: false,
  pendingRename: false,
})

export function createPageStores() {
  const [page, setPage] = createStore<PageState>({
    responding: false,
    pendingMessage: undefined,
    scrollGesture: 0,
    autoCreated: false,
    scroll: { overflow: false, bottom: true },
  })
  const [title, setTitle] = createStore<TitleState>(initialTitle())
  const [view, setView] = createStore<ViewState>({
    activeDraggable: undefined,
    activeTerminalDraggable: undefined,
    expanded: {},
    messageId: undefined,
    turnStart: 0,
    mobileTab: "session",
    changes: "session",
    promptHeight: 0,
  })

  /** What a newly opened session starts with. */
  function resetForSession() {
    batch(() => {
      setView("messageId", undefined)
      setView("expanded", reconcile({}))
      setView("changes", "session")
      setPage("autoCreated", false)
      setTitle(initialTitle())
    })
  }

  return { page, setPage, title, setTitle, view, setView, resetForSession }
}

export type PageStores = ReturnType<typeof createPageStores>
