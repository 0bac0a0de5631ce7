// What the sidebar shows and how a person moves through it: the workspaces of the current
// project, the sessions in sidebar order (the navigation list), message prefetching, stepping
// with Alt+Up/Down and archiving.

import { showToast } from "@larkspan/ui/toast"
import { useNavigate } from "@solidjs/router"
import { batch, createContext, createEffect, createMemo, createSignal, type JSX, on, onCleanup, untrack, useContext } from "solid-js"
import { produce } from "solid-js/store"
import { useGlobalSDK } from "../../context/global-sdk"
import { retry, useGlobalSync, worktreeReadiness } from "../../context/global-sync"
import { useLanguage } from "../../context/language"
import { type LayoutProject, useLayout } from "../../context/layout"
import { useNotification } from "../../context/notification"
import { useServer } from "../../context/server"
import { encodeDirectory } from "../../pages/directory"
import type { Session } from "../../sdk"
import { sandboxesOf, type ShellValue } from "../layout/shell"
import { errorMessage } from "../layout/shell-logic"
import { workspaceKey } from "../layout/workspace-key"
import { createPrefetchQueue, mergeById, PREFETCH_MESSAGE_LIMIT, type PrefetchPriority } from "./prefetch-queue"
import { afterPaint } from "../layout/after-paint"
import { archiveNeighbour, neighboursOf, NAVIGATED_MARK, stepIndex, stepNeighbours, unseenIndex } from "./session-navigation"
import { sortedRootSessions } from "./session-order"
import { isExpanded, workspaceIds } from "./workspace-order"

/** Ticks once a minute, so that "recent" sessions age into the older group. */
function createMinuteClock() {
  const [now, setNow] = createSignal(Date.now())
  const timer = setInterval(() => setNow(Date.now()), 60_000)
  onCleanup(() => clearInterval(timer))
  return now
}

export function createSidebarModel(shell: ShellValue) {
  const layout = useLayout()
  const sync = useGlobalSync()
  const sdk = useGlobalSDK()
  const server = useServer()
  const navigate = useNavigate()
  const language = useLanguage()
  const notification = useNotification()
  const now = createMinuteClock()

  const workspacesEnabled = (project: LayoutProject | undefined) =>
    !!project && project.vcs === "git" && layout.sidebar.workspaces(project.worktree)()

  const rootSessions = (directory: string) => {
    const [store] = sync.child(directory, { bootstrap: false })
    return sortedRootSessions({ path: { directory }, session: store.session }, now())
  }

  /** The workspace directories shown for a project. */
  const workspacesOf = (project: LayoutProject) => {
    const current = shell.currentProject()
    const directory = shell.route().directory
    return workspaceIds({
      root: project.worktree,
      sandboxes: sandboxesOf(project),
      stored: shell.page.workspaceOrder[project.worktree],
      extra: current && current.worktree === project.worktree ? directory : undefined,
      readiness: (extra) => worktreeReadiness.get(extra),
    })
  }

  const expanded = (directory: string, root: string) => isExpanded(shell.page, directory, root)

  /** The sessions of the sidebar in the order shown. */
  const navigationList = createMemo<Session[]>(() => {
    const project = shell.currentProject()
    if (!project) return []
    if (!workspacesEnabled(project)) return rootSessions(project.worktree)
    const routeKey = shell.route().directory && workspaceKey(shell.route().directory!)
    return workspacesOf(project)
      .filter((directory) => expanded(directory, project.worktree) || workspaceKey(directory) === routeKey)
      .flatMap((directory) => rootSessions(directory))
  })

  // --- prefetch ---
  const queue = createPrefetchQueue({
    loaded: (directory, id) => {
      const [store] = sync.child(directory, { bootstrap: false })
      return store.message[id] !== undefined
    },
    async load(directory, id, generation) {
      const answer = await retry(() =>
        sdk.client.session.messages({ directory, sessionID: id, limit: PREFETCH_MESSAGE_LIMIT }),
      )
      if (generation !== queue.generation()) return
      const [store, set] = sync.child(directory, { bootstrap: false })
      const received = answer.data
      batch(() => {
        set("message", id, mergeById(store.message[id] ?? [], received.map((item) => item.info)))
        for (const item of received) set("part", item.info.id, mergeById(store.part[item.info.id] ?? [], item.parts))
      })
    },
  })
  const prefetchSession = (session: Pick<Session, "id" | "directory">, priority: PrefetchPriority = "low") =>
    queue.prefetch(session.directory, session.id, priority)

  createEffect(on([() => shell.route().directory, () => server.url()], () => queue.reset(), { defer: true }))

  // The shown session's neighbours load once the session is painted: their answers must not land
  // in the middle of drawing it.
  createEffect(
    on([navigationList, () => shell.route().sessionID], ([list, sessionID]) => {
      const wanted = neighboursOf(list, sessionID)
      if (wanted.length === 0) return
      onCleanup(afterPaint(() => wanted.forEach((session) => prefetchSession(session))))
    }),
  )

  // --- stepping ---
  // What a step leaves for after the next session is painted: the new neighbours' prefetch and
  // bringing its row into view.
  let stepFollowUp: (() => void) | undefined
  onCleanup(() => stepFollowUp?.())
  function goTo(list: Session[], index: number, step: number, first: PrefetchPriority = "low") {
    const target = list[index]
    if (!target) return
    if (first === "high") prefetchSession(target, "high")
    shell.navigateToSession(target)
    performance.mark?.(NAVIGATED_MARK)
    stepFollowUp?.()
    stepFollowUp = afterPaint(() => {
      stepFollowUp = undefined
      const neighbours = stepNeighbours(list.length, index, step)
      if (neighbours.high !== undefined) prefetchSession(list[neighbours.high]!, "high")
      if (neighbours.low !== undefined) prefetchSession(list[neighbours.low]!, "low")
      shell.scrollToSession(target.id, `${target.directory}:${target.id}`)
    })
  }

  const currentIndex = (list: Session[]) => {
    const id = shell.route().sessionID
    return id ? list.findIndex((session) => session.id === id) : -1
  }

  function navigateSessionByOffset(step: number) {
    const list = untrack(navigationList)
    if (list.length === 0) return
    goTo(list, stepIndex(list.length, currentIndex(list), step), step)
  }

  function navigateSessionByUnseen(step: number) {
    const list = untrack(navigationList)
    const index = unseenIndex(list.length, currentIndex(list), step, (at) => notification.session.unseenCount(list[at]!.id) > 0)
    if (index < 0) return
    goTo(list, index, step, "high")
  }

  // --- archiving ---
  async function archiveSession(session: Pick<Session, "id" | "directory">) {
    const directory = session.directory
    if (!directory) return
    const [store, set] = sync.child(directory)
    const next = archiveNeighbour(store.session, session.id)
    try {
      await sdk.client.session.update({ directory, sessionID: session.id, time: { archived: Date.now() } })
    } catch (error) {
      // A failed archive changes nothing; the person is told why.
      showToast({
        variant: "error",
        title: language.t("common.requestFailed"),
        description: errorMessage(error, language.t("common.requestFailed")),
      })
      return
    }
    set(
      "session",
      produce((list: Session[]) => {
        const index = list.findIndex((item) => item.id === session.id)
        if (index >= 0) list.splice(index, 1)
      }),
    )
    const route = untrack(shell.route)
    if (route.sessionID === session.id && route.segment) {
      navigate(`/${route.segment}/session${next ? `/${next}` : ""}`)
    }
  }

  /** Shows more of a directory's root sessions. */
  function loadMore(directory: string) {
    const [, set] = sync.child(directory)
    set("limit", (limit) => limit + 5)
    sync.project.loadSessions(directory).catch((error: unknown) => console.error("Failed to load sessions", error))
  }

  const newSessionHref = (directory: string) => `/${encodeDirectory(directory)}/session`

  return {
    workspacesEnabled,
    workspacesOf,
    expanded,
    rootSessions,
    navigationList,
    prefetchSession,
    navigateSessionByOffset,
    navigateSessionByUnseen,
    archiveSession,
    loadMore,
    newSessionHref,
    queue,
  }
}

export type SidebarModel = ReturnType<typeof createSidebarModel>

const SidebarModelContext = createContext<SidebarModel>()

export function SidebarModelProvider(props: { value: SidebarModel; children?: JSX.Element }) {
  return <SidebarModelContext.Provider value={props.value}>{props.children}</SidebarModelContext.Provider>
}

export function useSidebarModel(): SidebarModel {
  const value = useContext(SidebarModelContext)
  if (!value) throw new Error("useSidebarModel must be used within the app shell")
  return value
}
