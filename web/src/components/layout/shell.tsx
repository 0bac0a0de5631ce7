// The app shell's state and operations, shared by the title bar, the sidebar and the session
// rows: the page record, the current project, busy workspaces, the hovered session, and opening,
// closing and navigating projects and sessions.

import { useDialog } from "@larkspan/ui/dialog"
import { useLocation, useNavigate } from "@solidjs/router"
import { type Accessor, createContext, createMemo, createSignal, type JSX, untrack, useContext } from "solid-js"
import { createStore, produce } from "solid-js/store"
import { useGlobalSync } from "../../context/global-sync"
import { useLanguage } from "../../context/language"
import { type LayoutProject, useLayout } from "../../context/layout"
import { persisted, persistTarget } from "../../context/persist"
import { usePlatform } from "../../context/platform"
import { useServer } from "../../context/server"
import { encodeDirectory } from "../../pages/directory"
import type { Session } from "../../sdk"
import { DialogSelectDirectory } from "../dialog-select-directory/dialog-select-directory"
import { revealScrollTop } from "../sidebar/row-window"
import { emptyPageRecord, PAGE_RECORD_KEY, PAGE_RECORD_LEGACY_KEY, type PageRecord, readPageRecord } from "./page-record"
import { routeOf } from "./route"
import { findCurrentProject, projectPickerOptions } from "./shell-logic"
import { workspaceKey } from "./workspace-key"

/** Where a session's row sits in the sidebar's scrolled content, drawn or not; undefined when not listed. */
export type RowLocator = (id: string) => { top: number; height: number } | undefined

function scrollTo(scroller: HTMLElement, top: number, behavior: ScrollBehavior) {
  if (typeof scroller.scrollTo === "function") scroller.scrollTo({ top, behavior })
  else scroller.scrollTop = top
}

/** A drawn row's box in the scroller's content. */
function drawnRowBox(scroller: HTMLElement, id: string) {
  const row = [...scroller.querySelectorAll<HTMLElement>("[data-session-id]")].find((item) => item.dataset.sessionId === id)
  if (!row) return undefined
  const rect = row.getBoundingClientRect()
  return { top: rect.top - scroller.getBoundingClientRect().top + scroller.scrollTop, height: rect.height }
}

export function sandboxesOf(project: object | undefined): string[] {
  const list = (project as { sandboxes?: unknown } | undefined)?.sandboxes
  return Array.isArray(list) ? list.filter((item): item is string => typeof item === "string") : []
}

export function createShell(options: { openSettings(): void; connectProvider(): void; openServer(): void }) {
  const layout = useLayout()
  const server = useServer()
  const sync = useGlobalSync()
  const platform = usePlatform()
  const language = useLanguage()
  const dialog = useDialog()
  const navigate = useNavigate()
  const location = useLocation()

  const [page, setPage, , pageReady] = persisted(
    { ...persistTarget.global(PAGE_RECORD_KEY, [PAGE_RECORD_LEGACY_KEY]), migrate: readPageRecord },
    createStore<PageRecord>(emptyPageRecord()),
  )

  const route = createMemo(() => routeOf(location.pathname), undefined, {
    equals: (a, b) => a.segment === b.segment && a.directory === b.directory && a.sessionID === b.sessionID,
  })

  const currentProject = createMemo<LayoutProject | undefined>(() => {
    const directory = route().directory
    if (!directory) return undefined
    const [store] = sync.child(directory, { bootstrap: false })
    return findCurrentProject(layout.projects.list(), directory, store.project, sync.data.project)
  })

  const [busy, setBusyKeys] = createSignal<ReadonlySet<string>>(new Set())
  const [hoveredSession, setHoveredSession] = createSignal<string>()
  const [sidebarScroller, setSidebarScroller] = createSignal<HTMLElement>()
  let lastScrolledKey: string | undefined

  const forgetHover = () => {
    if (!untrack(layout.sidebar.opened)) setHoveredSession(undefined)
  }

  function navigateToProject(directory: string) {
    forgetHover()
    server.projects.touch(directory)
    const last = untrack(() => page.lastSession[directory])
    navigate(`/${encodeDirectory(directory)}${last ? `/session/${last}` : ""}`)
    layout.mobileSidebar.hide()
  }

  function navigateToSession(session: Pick<Session, "id" | "directory">) {
    forgetHover()
    if (!session.directory) return
    navigate(`/${encodeDirectory(session.directory)}/session/${session.id}`)
    layout.mobileSidebar.hide()
  }

  function openProject(directory: string, go = true) {
    layout.projects.open(directory)
    if (go) navigateToProject(directory)
  }

  function closeProject(directory: string) {
    const list = untrack(layout.projects.list)
    const index = list.findIndex((project) => project.worktree === directory)
    const next = index >= 0 ? list[index + 1] : undefined
    layout.projects.close(directory)
    if (next) navigateToProject(next.worktree)
    else navigate("/")
  }

  function openChosen(chosen: string[]) {
    if (chosen.length === 0) return
    for (const directory of chosen) openProject(directory, false)
    navigateToProject(chosen[0]!)
  }

  async function chooseProject() {
    if (server.isLocal() && typeof platform.openDirectoryPickerDialog === "function") {
      const result = await platform
        .openDirectoryPickerDialog(projectPickerOptions(language.locale(), language.t))
        .catch(() => null)
      openChosen(result === null ? [] : Array.isArray(result) ? result : [result])
      return
    }
    dialog.show(() => (
      <DialogSelectDirectory
        multiple
        onSelect={(chosen) => openChosen(Array.isArray(chosen) ? chosen : [chosen])}
      />
    ))
  }

  function setBusy(directory: string, flag: boolean) {
    const key = workspaceKey(directory)
    setBusyKeys((current) => {
      if (current.has(key) === flag) return current
      const next = new Set(current)
      if (flag) next.add(key)
      else next.delete(key)
      return next
    })
  }
  const isBusy = (directory: string) => busy().has(workspaceKey(directory))

  // The desktop sidebar draws only the rows near its view; its lists say where the others sit.
  const rowLocators = new Set<RowLocator>()
  function addRowLocator(locate: RowLocator) {
    rowLocators.add(locate)
    return () => void rowLocators.delete(locate)
  }

  /** Scrolls a row of the desktop sidebar into view, once per key, only when it is not fully visible. */
  function scrollToSession(id: string, key: string) {
    const scroller = sidebarScroller()
    if (!scroller || key === lastScrolledKey) return
    const drawn = drawnRowBox(scroller, id)
    const box = drawn ?? locateRow(id)
    if (!box) return
    lastScrolledKey = key
    const top = revealScrollTop(box, scroller.scrollTop, scroller.clientHeight)
    if (top === undefined) return
    // A row that is not drawn is far away: a smooth scroll there would make the lists draw every
    // row on the way, so the jump is made at once. Its place was estimated from the rows' pitch;
    // once the jump has drawn it, the frame after corrects by what the estimate missed.
    if (drawn) return void scrollTo(scroller, top, "smooth")
    scrollTo(scroller, top, "auto")
    requestAnimationFrame(() => {
      const box = drawnRowBox(scroller, id)
      const correction = box && revealScrollTop(box, scroller.scrollTop, scroller.clientHeight)
      if (correction !== undefined) scrollTo(scroller, correction, "auto")
    })
  }

  function locateRow(id: string) {
    for (const locate of rowLocators) {
      const box = locate(id)
      if (box) return box
    }
    return undefined
  }

  const editPage = (edit: (record: PageRecord) => void) => setPage(produce(edit))

  return {
    page,
    editPage,
    pageReady,
    route,
    currentProject,
    navigateToProject,
    navigateToSession,
    openProject,
    closeProject,
    chooseProject,
    connectProvider: options.connectProvider,
    openServer: options.openServer,
    openSettings: options.openSettings,
    setBusy,
    isBusy,
    hoveredSession: hoveredSession as Accessor<string | undefined>,
    setHoveredSession,
    forgetHover,
    sidebarScroller,
    setSidebarScroller,
    scrollToSession,
    addRowLocator,
  }
}

export type ShellValue = ReturnType<typeof createShell>

const ShellContext = createContext<ShellValue>()

export function ShellProvider(props: { value: ShellValue; children?: JSX.Element }) {
  return <ShellContext.Provider value={props.value}>{props.children}</ShellContext.Provider>
}

export function useShell(): ShellValue {
  const value = useContext(ShellContext)
  if (!value) throw new Error("useShell must be used within the app shell")
  return value
}
