// The `Server` context: the servers the user has used, the active one, its health, and the
// projects open in the sidebar per server. At start the address that the shell answered becomes
// active and replaces the previous start's address in the list.

import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { batch, createEffect, createMemo, createSignal, on, onCleanup, untrack } from "solid-js"
import { createStore, produce } from "solid-js/store"
import { persisted, persistTarget } from "./persist"
import { usePlatform } from "./platform"
import { checkServerHealth } from "./server-health"
import { normalizeServerUrl, projectsKey, serverDisplayName } from "./server-url"

/** How often the active server's health is checked, in milliseconds. */
export const HEALTH_INTERVAL = 10_000

export interface ProjectEntry {
  worktree: string
  expanded: boolean
}

export interface ServerRecord {
  list: string[]
  /** The address that the shell answered at the last start, as answered. */
  currentSidecarUrl: string
  projects: Record<string, ProjectEntry[]>
  lastProject: Record<string, string>
}

export interface ServerProps {
  /** The address that the shell answered. */
  defaultUrl: string
  /** The shell started that server itself. */
  isSidecar?: boolean
}

export function createServer(props: ServerProps) {
  const platform = usePlatform()
  const [store, setStore, , loaded] = persisted(
    persistTarget.global("server", ["server.v3"]),
    createStore<ServerRecord>({ list: [], currentSidecarUrl: "", projects: {}, lastProject: {} }),
  )
  const [active, setActiveUrl] = createSignal("")
  const [healthy, setHealthy] = createSignal<boolean | undefined>()
  const key = createMemo(() => projectsKey(active()))

  const list = () => (Array.isArray(store.list) ? store.list : [])

  function setActive(url: string) {
    const normal = normalizeServerUrl(url)
    if (normal) setActiveUrl(normal)
  }

  function add(url: string) {
    const normal = normalizeServerUrl(url)
    if (!normal) return
    batch(() => {
      if (!list().includes(normal)) setStore("list", [...list(), normal])
      setActiveUrl(normal)
    })
  }

  function remove(url: string) {
    const normal = normalizeServerUrl(url)
    if (!normal) return
    batch(() => {
      const rest = list().filter((item) => item !== normal)
      setStore("list", rest)
      if (untrack(active) === normal) setActiveUrl(rest[0] ?? normalizeServerUrl(props.defaultUrl) ?? "")
    })
  }

  // The start-up choice, once the record is loaded.
  let started = false
  createEffect(() => {
    if (!loaded() || started) return
    started = true
    untrack(() => {
      const url = normalizeServerUrl(props.defaultUrl)
      if (!url) return
      batch(() => {
        if (store.currentSidecarUrl) remove(store.currentSidecarUrl)
        if (props.isSidecar) {
          add(props.defaultUrl)
          setStore("currentSidecarUrl", props.defaultUrl)
        }
        setActiveUrl(url)
      })
    })
  })

  // Health of the active server: at once and every 10 s, one check at a time, late answers dropped.
  createEffect(
    on(active, (url) => {
      setHealthy(undefined)
      if (!url) return
      let running = false
      let current = true
      const check = () => {
        if (running) return
        running = true
        void checkServerHealth(url, (input, init) => platform.fetch(input, init)).then((result) => {
          running = false
          if (current) setHealthy(result.healthy)
        })
      }
      check()
      const timer = setInterval(check, HEALTH_INTERVAL)
      onCleanup(() => {
        current = false
        clearInterval(timer)
      })
    }),
  )

  function entries(): ProjectEntry[] {
    const value = store.projects?.[key()]
    return Array.isArray(value) ? value : []
  }

  function editProjects(edit: (entries: ProjectEntry[]) => void) {
    const k = key()
    if (!k) return
    setStore(
      produce((record) => {
        if (typeof record.projects !== "object" || record.projects === null) record.projects = {}
        if (!Array.isArray(record.projects[k])) record.projects[k] = []
        edit(record.projects[k]!)
      }),
    )
  }

  const setExpanded = (worktree: string, expanded: boolean) =>
    editProjects((items) => {
      const entry = items.find((item) => item.worktree === worktree)
      if (entry) entry.expanded = expanded
    })

  const projects = {
    list: entries,
    open(worktree: string) {
      if (entries().some((item) => item.worktree === worktree)) return
      editProjects((items) => void items.unshift({ worktree, expanded: true }))
    },
    close(worktree: string) {
      editProjects((items) => {
        const index = items.findIndex((item) => item.worktree === worktree)
        if (index !== -1) items.splice(index, 1)
      })
    },
    expand: (worktree: string) => setExpanded(worktree, true),
    collapse: (worktree: string) => setExpanded(worktree, false),
    move(worktree: string, index: number) {
      const from = entries().findIndex((item) => item.worktree === worktree)
      if (from === -1 || from === index) return
      editProjects((items) => {
        const [entry] = items.splice(from, 1)
        items.splice(index, 0, entry!)
      })
    },
    last: () => {
      const value = store.lastProject?.[key()]
      return typeof value === "string" ? value : undefined
    },
    touch(worktree: string) {
      const k = key()
      if (!k) return
      setStore(
        produce((record) => {
          if (typeof record.lastProject !== "object" || record.lastProject === null) record.lastProject = {}
          record.lastProject[k] = worktree
        }),
      )
    },
  }

  return {
    ready: () => loaded() && active() !== "",
    healthy,
    /** The address of the server that the shell started, when it did (its credentials go only there). */
    sidecarUrl: () => (props.isSidecar ? normalizeServerUrl(props.defaultUrl) : undefined),
    isLocal: () => key() === "local",
    url: active,
    name: () => serverDisplayName(active()),
    list,
    setActive,
    add,
    remove,
    projects,
  }
}

export type ServerValue = ReturnType<typeof createServer>

const context = createSimpleContext<ServerValue, ServerProps>({ name: "Server", init: createServer })

export const ServerProvider = context.provider
export const useServer = context.use
