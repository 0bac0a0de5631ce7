// The `Layout` context: how the window was arranged (panels, their sizes, each session's tabs,
// scroll positions and review panel) kept in one persisted record, and the sidebar's project
// list, which decorates the `Server` context's list with the projects' names, icons and colours.

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { type Accessor, batch, createEffect, getOwner, on, onCleanup, untrack } from "solid-js"
import { createStore, produce, unwrap } from "solid-js/store"
import { useGlobalSDK } from "./global-sdk"
import { useGlobalSync } from "./global-sync"
import { createProjectList } from "./layout/project-list"
import { dropSessionState, pruneSessionKeys } from "./layout/prune"
import {
  DEFAULT_PANEL_WIDTH,
  DEFAULT_SESSION_WIDTH,
  DEFAULT_TERMINAL_HEIGHT,
  defaultLayout,
  type DiffStyle,
  type FileTreeTab,
  isPlain,
  LAYOUT_KEY,
  LAYOUT_LEGACY_KEY,
  type LayoutRecord,
  migrateLayout,
  type ScrollPosition,
  type SessionTabs,
  type SessionView,
} from "./layout/record"
import { createScrollPersistence } from "./layout/scroll-persistence"
import { closeTab, moveTab, openTab, REVIEW_TAB, withoutReview } from "./layout/tabs"
import { persisted, persistTarget } from "./persist"
import { usePlatform } from "./platform"
import { useServer } from "./server"

export { getAvatarColors, AVATAR_COLORS, type LayoutProject } from "./layout/projects"
export type { DiffStyle, FileTreeTab, ScrollPosition, SessionTabs } from "./layout/record"

/** How long a pending message stays worth scrolling to, in milliseconds. */
export const PENDING_MESSAGE_TTL = 120_000
export const LAYOUT_SCROLL_DEBOUNCE = 250

export interface LayoutProps {
  /** The random source of colour picks, answering [0, 1) (default `Math.random`). */
  random?: () => number
  /** The clock (default `Date.now`). */
  now?: () => number
}

type SessionKey = string | Accessor<string>

export function createLayout(props: LayoutProps) {
  const platform = usePlatform()
  const server = useServer()
  const globalSDK = useGlobalSDK()
  const sync = useGlobalSync()
  const now = () => (props.now ?? Date.now)()
  const random = () => (props.random ?? Math.random)()

  const target = { ...persistTarget.global(LAYOUT_KEY, [LAYOUT_LEGACY_KEY]), migrate: migrateLayout }
  const [store, setStore, , ready] = persisted(target, createStore<LayoutRecord>(defaultLayout()))
  const DEFAULTS = defaultLayout()
  const write = (edit: (record: LayoutRecord) => void) => setStore(produce(edit))

  // --- session keys: use, pruning, scroll positions ---

  const pageUse = new Map<string, number>()
  let activeKey: string | undefined
  let pruned = false

  const views = (): Record<string, SessionView> => (isPlain(store.sessionView) ? store.sessionView : {})
  const tabEntries = (): Record<string, SessionTabs> => (isPlain(store.sessionTabs) ? store.sessionTabs : {})

  const scroll = createScrollPersistence({
    debounceMs: LAYOUT_SCROLL_DEBOUNCE,
    getSnapshot: (key) => {
      const view = untrack(views)[key]
      return isPlain(view?.scroll) ? unwrap(view.scroll) : undefined
    },
    onFlush(key, positions) {
      write((record) => {
        if (!isPlain(record.sessionView)) record.sessionView = {}
        const view = record.sessionView[key]
        if (!isPlain(view)) record.sessionView[key] = { scroll: positions }
        else view.scroll = { ...(isPlain(view.scroll) ? view.scroll : {}), ...positions }
      })
      prune(activeKey ?? key)
    },
  })

  function prune(keep: string | undefined) {
    if (!untrack(ready)) return
    const stored = untrack(() => (isPlain(store.lastUsed) ? unwrap(store.lastUsed) : {}))
    const viewKeys = Object.keys(untrack(views))
    const tabKeys = Object.keys(untrack(tabEntries))
    const dropped = pruneSessionKeys({
      viewKeys,
      tabKeys,
      keep,
      lastUsed: (key) => pageUse.get(key) ?? (typeof stored[key] === "number" ? stored[key] : 0),
    })
    const listed = new Set([...viewKeys, ...tabKeys])
    // Last-use times of keys that hold nothing and were not used on this page are forgotten too.
    const forgotten = Object.keys(stored).filter((key) => !listed.has(key) && !pageUse.has(key))
    if (dropped.length === 0 && forgotten.length === 0) return
    write((record) => {
      for (const key of dropped) {
        if (isPlain(record.sessionView)) delete record.sessionView[key]
        if (isPlain(record.sessionTabs)) delete record.sessionTabs[key]
      }
      if (isPlain(record.lastUsed)) for (const key of [...dropped, ...forgotten]) delete record.lastUsed[key]
    })
    scroll.drop(dropped)
    for (const key of dropped) {
      pageUse.delete(key)
      void dropSessionState(key, platform).catch((error: unknown) => console.error("Failed to drop session state", error))
    }
  }

  function touch(key: string) {
    if (!key) return
    activeKey = key
    const first = !pageUse.has(key)
    const time = now()
    pageUse.set(key, time)
    scroll.seed(key)
    if (!untrack(ready)) return
    if (first) recordUse(key, time)
    if (!pruned) {
      pruned = true
      prune(key)
    }
  }

  function recordUse(key: string, time: number) {
    write((record) => {
      if (!isPlain(record.lastUsed)) record.lastUsed = {}
      record.lastUsed[key] = time
    })
  }

  createEffect(
    on(ready, (isReady) => {
      if (!isReady) return
      for (const [key, time] of pageUse) recordUse(key, time)
      if (activeKey && !pruned) {
        pruned = true
        prune(activeKey)
      }
    }),
  )

  const flushAll = () => batch(() => scroll.flushAll())
  if (typeof window !== "undefined") {
    const onHidden = () => {
      if (document.visibilityState === "hidden") flushAll()
    }
    window.addEventListener("pagehide", flushAll)
    document.addEventListener("visibilitychange", onHidden)
    onCleanup(() => {
      window.removeEventListener("pagehide", flushAll)
      document.removeEventListener("visibilitychange", onHidden)
    })
  }
  onCleanup(() => scroll.dispose())

  /** The key's accessor; reading it touches the key, now and whenever it changes. */
  function sessionKey(key: SessionKey): Accessor<string> {
    const read = typeof key === "function" ? key : () => key
    if (getOwner()) createEffect(on(read, (value) => touch(value)))
    else untrack(() => touch(read()))
    return read
  }

  // --- groups that may be stored as null ---

  const group = <G extends "sidebar" | "terminal" | "review" | "fileTree" | "session" | "mobileSidebar">(name: G) =>
    (isPlain(store[name]) ? store[name] : DEFAULTS[name]) as NonNullable<LayoutRecord[G]>
  const present = (name: keyof LayoutRecord) => isPlain(untrack(() => store[name]))

  function setTerminalOpened(opened: boolean) {
    if (untrack(() => group("terminal").opened) === opened) return
    if (present("terminal")) setStore("terminal", "opened", opened)
    else setStore("terminal", { height: DEFAULT_TERMINAL_HEIGHT, opened })
  }
  function setReviewPanel(opened: boolean) {
    if (untrack(() => group("review").panelOpened) === opened) return
    if (present("review")) setStore("review", "panelOpened", opened)
    else setStore("review", { diffStyle: "split", panelOpened: opened })
  }
  function setFileTree(change: { opened?: boolean; width?: number; tab?: FileTreeTab }, whole: LayoutRecord["fileTree"]) {
    if (present("fileTree")) setStore("fileTree", (current) => ({ ...current!, ...change }))
    else setStore("fileTree", whole)
  }
  function setSidebar(change: Partial<NonNullable<LayoutRecord["sidebar"]>>) {
    if (present("sidebar")) setStore("sidebar", (current) => ({ ...current!, ...change }))
    else setStore("sidebar", { ...DEFAULTS.sidebar!, ...change })
  }

  /** Whether a project shows its workspaces: its own flag, else the default of all. */
  const workspacesOf =
    (directory: string): Accessor<boolean> =>
    () => {
      const sidebar = group("sidebar")
      const flag = isPlain(sidebar.workspaces) ? sidebar.workspaces[directory] : undefined
      return flag ?? sidebar.workspacesDefault ?? false
    }
  function setWorkspaces(directory: string, flag: boolean) {
    const current = untrack(() => group("sidebar").workspaces)
    setSidebar({ workspaces: { ...(isPlain(current) ? current : {}), [directory]: flag } })
  }

  const projects = createProjectList({ server, sync, client: globalSDK.client, random })

  // --- per-session readers ---

  function view(key: SessionKey) {
    const read = sessionKey(key)
    const entry = () => views()[read()]
    return {
      scroll: (pane: string) => scroll.scroll(read(), pane),
      setScroll: (pane: string, position: ScrollPosition) => scroll.setScroll(read(), pane, position),
      terminal: {
        opened: () => group("terminal").opened,
        open: () => setTerminalOpened(true),
        close: () => setTerminalOpened(false),
        toggle: () => setTerminalOpened(!untrack(() => group("terminal").opened)),
      },
      reviewPanel: {
        opened: () => group("review").panelOpened,
        open: () => setReviewPanel(true),
        close: () => setReviewPanel(false),
        toggle: () => setReviewPanel(!untrack(() => group("review").panelOpened)),
      },
      review: {
        open: () => entry()?.reviewOpen,
        setOpen(next: string[]) {
          const k = untrack(read)
          const current = untrack(entry)?.reviewOpen
          if (current && current.length === next.length && current.every((item, index) => item === next[index])) return
          write((record) => {
            if (!isPlain(record.sessionView)) record.sessionView = {}
            const stored = record.sessionView[k]
            if (!isPlain(stored)) record.sessionView[k] = { scroll: {}, reviewOpen: [...next] }
            else stored.reviewOpen = [...next]
          })
        },
      },
    }
  }

  function tabs(key: SessionKey) {
    const read = sessionKey(key)
    const current = (): SessionTabs => {
      const stored = tabEntries()[read()]
      return isPlain(stored) ? stored : { all: [] }
    }
    const list = (value: SessionTabs) => (Array.isArray(value.all) ? [...value.all] : [])
    const snapshot = (): SessionTabs => {
      const value = untrack(current)
      return { all: list(value), active: value.active }
    }
    const save = (next: SessionTabs | undefined) => {
      if (!next) return
      const k = untrack(read)
      write((record) => {
        if (!isPlain(record.sessionTabs)) record.sessionTabs = {}
        const entry: SessionTabs = { all: next.all }
        if (next.active !== undefined) entry.active = next.active
        record.sessionTabs[k] = entry
      })
    }
    return {
      tabs: current,
      active: () => current().active,
      all: () => withoutReview(list(current())),
      setActive: (tab: string | undefined) => save({ ...snapshot(), active: tab }),
      setAll: (all: string[]) => save({ ...snapshot(), all: withoutReview(all) }),
      open: (tab: string) => save(openTab(snapshot(), tab)),
      close(tab: string) {
        if (!isPlain(untrack(() => tabEntries()[untrack(read)]))) return
        save(closeTab(snapshot(), tab))
      },
      move: (tab: string, index: number) => save(moveTab(snapshot(), tab, index)),
    }
  }

  const pendingMessage = {
    set(key: string, messageID: string) {
      touch(key)
      const at = now()
      const created = !isPlain(untrack(views)[key])
      write((record) => {
        if (!isPlain(record.sessionView)) record.sessionView = {}
        const stored = record.sessionView[key]
        if (!isPlain(stored)) record.sessionView[key] = { scroll: {}, pendingMessage: messageID, pendingMessageAt: at }
        else Object.assign(stored, { pendingMessage: messageID, pendingMessageAt: at })
      })
      if (created) prune(activeKey ?? key)
    },
    consume(key: string): string | undefined {
      const stored = untrack(views)[key]
      const id = stored?.pendingMessage
      const at = stored?.pendingMessageAt
      if (id === undefined || at === undefined) return undefined
      write((record) => {
        const entry = record.sessionView[key]!
        delete entry.pendingMessage
        delete entry.pendingMessageAt
      })
      return now() - at <= PENDING_MESSAGE_TTL ? id : undefined
    },
  }

  return {
    ready,
    handoff: {
      tabs: () => (isPlain(store.handoff) ? store.handoff.tabs : undefined),
      setTabs: (dir: string, id: string) => setStore("handoff", { tabs: { dir, id, at: now() } }),
      clearTabs() {
        if (!isPlain(untrack(() => store.handoff)) || !untrack(() => store.handoff.tabs)) return
        write((record) => void delete record.handoff.tabs)
      },
    },
    projects,
    sidebar: {
      opened: () => group("sidebar").opened,
      open: () => setSidebar({ opened: true }),
      close: () => setSidebar({ opened: false }),
      toggle: () => setSidebar({ opened: !untrack(() => group("sidebar").opened) }),
      width: () => group("sidebar").width,
      resize: (width: number) => setSidebar({ width }),
      workspaces: workspacesOf,
      setWorkspaces,
      toggleWorkspaces: (directory: string) => setWorkspaces(directory, !untrack(workspacesOf(directory))),
    },
    terminal: {
      height: () => group("terminal").height,
      resize(height: number) {
        if (present("terminal")) setStore("terminal", "height", height)
        else setStore("terminal", { height, opened: false })
      },
    },
    review: {
      diffStyle: (): DiffStyle => group("review").diffStyle ?? "split",
      setDiffStyle(style: DiffStyle) {
        if (present("review")) setStore("review", "diffStyle", style)
        else setStore("review", { diffStyle: style, panelOpened: true })
      },
    },
    fileTree: {
      opened: () => group("fileTree").opened,
      width: () => group("fileTree").width,
      tab: () => group("fileTree").tab,
      setTab: (tab: FileTreeTab) => setFileTree({ tab }, { opened: true, width: DEFAULT_PANEL_WIDTH, tab }),
      open: () => setFileTree({ opened: true }, { opened: true, width: DEFAULT_PANEL_WIDTH, tab: "changes" }),
      close: () => setFileTree({ opened: false }, { opened: false, width: DEFAULT_PANEL_WIDTH, tab: "changes" }),
      toggle() {
        if (!present("fileTree")) setStore("fileTree", { opened: false, width: DEFAULT_PANEL_WIDTH, tab: "changes" })
        else setStore("fileTree", "opened", (opened) => !opened)
      },
      resize: (width: number) => setFileTree({ width }, { opened: true, width, tab: "changes" }),
    },
    session: {
      width: () => group("session").width ?? DEFAULT_SESSION_WIDTH,
      resize(width: number) {
        if (present("session")) setStore("session", "width", width)
        else setStore("session", { width })
      },
    },
    mobileSidebar: {
      opened: () => group("mobileSidebar").opened,
      show: () => setStore("mobileSidebar", { opened: true }),
      hide: () => setStore("mobileSidebar", { opened: false }),
      toggle: () => setStore("mobileSidebar", { opened: !untrack(() => group("mobileSidebar").opened) }),
    },
    pendingMessage,
    view,
    tabs,
  }
}

export type LayoutValue = ReturnType<typeof createLayout>

const context = createSimpleContext<LayoutValue, LayoutProps>({ name: "Layout", init: createLayout })

export const LayoutProvider = context.provider
export const useLayout = context.use
