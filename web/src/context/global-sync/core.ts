// The state behind the `GlobalSync` context, made from its dependencies alone so that tests and
// benchmarks can build it without the page: the global store, the directory stores, the event
// reducer on the `GlobalSDK` hub, the refresh queue and the configuration change.

import { type Accessor, createEffect, getOwner, on, onCleanup, untrack } from "solid-js"
import { createStore, reconcile, type SetStoreFunction, type Store, unwrap } from "solid-js/store"
import type { FerncastClient, Project, ServerEvent } from "../../sdk"
import type { EventHub } from "../event-hub"
import { GLOBAL_EVENT_NAME } from "../global-events"
import { persistedIn, persistTarget } from "../persist"
import type { Platform } from "../platform"
import {
  bootstrapGlobal,
  bootstrapInstance,
  type DirectoryHooks,
  loadSessions,
  markEvent,
  type SyncEnvironment,
} from "./bootstrap"
import { type ChildEntry, createChildStoreManager } from "./child-store"
import { applyDirectoryEvent, applyGlobalEvent, type DirectoryEffects } from "./reducer"
import { createRefreshQueue } from "./refresh-queue"
import { type DirectoryStore, type EventTarget, type GlobalStore, initialGlobalStore, type ProjectMeta } from "./types"

export const PROJECT_LIST_KEY = "globalSync.project"
export const PROJECT_LIST_LEGACY_KEY = "globalSync.project.v1"
/** How long after a configuration change the stores are refreshed, in milliseconds. */
export const CONFIG_RELOAD_DELAY = 1000

export interface GlobalSyncDeps extends Omit<SyncEnvironment, "clientFor"> {
  /** Makes a client for one directory (cached here per directory). */
  makeClient(directory: string): FerncastClient<true>
  events: EventHub<ServerEvent>
  /** Counts reopenings of the event stream. */
  reconnected: Accessor<number>
  storage: Platform["storage"]
}

export interface ChildOptions {
  /** Start the directory's bootstrap when it is still "loading" (default true). */
  bootstrap?: boolean
}

export type DirectoryHandle = [store: Store<DirectoryStore>, set: SetStoreFunction<DirectoryStore>]

export interface GlobalSyncValue {
  data: Store<GlobalStore>
  set: SetStoreFunction<GlobalStore>
  /** The global bootstrap has ended. */
  readonly ready: boolean
  /** The directory's store, created on first use and pinned for the calling owner. */
  child(directory: string, options?: ChildOptions): DirectoryHandle
  bootstrap(): Promise<void>
  updateConfig(config: GlobalStore["config"]): Promise<unknown>
  project: {
    loadSessions(directory: string): Promise<void>
    meta(directory: string, patch: ProjectMeta): void
    icon(directory: string, icon: string | undefined): void
  }
}

/** A project as the persisted list keeps it: without its icon's address and override. */
function storedProject(project: Project): Project {
  const copy = JSON.parse(JSON.stringify(project)) as Project
  if (copy.icon) {
    delete copy.icon.url
    delete copy.icon.override
  }
  return copy
}

export function createGlobalSyncState(deps: GlobalSyncDeps): GlobalSyncValue & {
  /** For tests: the directory stores' bookkeeping. */
  children: ReturnType<typeof createChildStoreManager>
  queue: ReturnType<typeof createRefreshQueue>
} {
  const owner = getOwner()
  if (!owner) throw new Error("GlobalSync must be created within owner")
  const now = deps.now

  const clients = new Map<string, FerncastClient<true>>()
  const clientFor = (directory: string) => {
    let client = clients.get(directory)
    if (!client) clients.set(directory, (client = deps.makeClient(directory)))
    return client
  }
  const env: SyncEnvironment = { ...deps, clientFor }

  const [store, set] = createStore<GlobalStore>(initialGlobalStore())

  const children = createChildStoreManager({
    owner,
    storage: deps.storage,
    now,
    onDispose(directory) {
      queue.remove(directory)
      clients.delete(directory)
    },
  })

  const hooks: DirectoryHooks = {
    pinned: children.pinned,
    saveVcs: (entry, branch) => entry.caches.vcs[1]("value", { branch }),
  }

  const bootstrapDirectory = (directory: string) => {
    const entry = children.get(directory)
    return entry ? bootstrapInstance(env, entry, hooks) : Promise.resolve()
  }

  const bootstrap = () => bootstrapGlobal(env, set)

  const queue = createRefreshQueue({ bootstrapGlobal: bootstrap, bootstrapDirectory })
  createEffect(() => queue.setPaused(store.reload !== undefined))

  /** Events may have been missed: the global store and every live directory start afresh. */
  const refreshEverything = () => {
    queue.refreshAll()
    for (const directory of children.directories()) queue.add(directory)
  }

  // The persisted project list: shown until the server's answers, and written back on change.
  const [cached, setCached, , cacheReady] = persistedIn(
    deps.storage,
    persistTarget.global(PROJECT_LIST_KEY, [PROJECT_LIST_LEGACY_KEY]),
    createStore<{ value: Project[] }>({ value: [] }),
  )
  createEffect(() => {
    if (!cacheReady()) return
    const list = cached.value
    if (Array.isArray(list) && list.length > 0 && untrack(() => store.project.length) === 0) {
      set("project", reconcile(JSON.parse(JSON.stringify(list)) as Project[], { key: "id" }))
    }
  })
  createEffect(
    on(
      [cacheReady, () => JSON.stringify(store.project)],
      ([ready]) => {
        if (!ready) return
        const list = unwrap(store.project).map(storedProject)
        if (list.length === 0 && untrack(() => cached.value.length) > 0) return
        setCached("value", list)
      },
    ),
  )

  const effectsOf = new WeakMap<ChildEntry, DirectoryEffects>()
  const directoryEffects = (entry: ChildEntry): DirectoryEffects => {
    let effects = effectsOf.get(entry)
    if (!effects) effectsOf.set(entry, (effects = makeDirectoryEffects(entry)))
    return effects
  }
  const makeDirectoryEffects = (entry: ChildEntry): DirectoryEffects => ({
    refresh: () => queue.add(entry.directory),
    saveVcs: (vcs: { branch?: string }) => {
      if (vcs.branch) hooks.saveVcs(entry, vcs.branch)
    },
    reloadLsp: () => {
      clientFor(entry.directory)
        .lsp.status()
        .then(({ data }) => entry.set("lsp", reconcile(Array.isArray(data) ? data : [])))
        .catch((error: unknown) => console.error("Failed to reload language servers", error))
    },
    touch: (kind: EventTarget, id: string) => markEvent(entry.clock, kind, id),
    now,
  })

  onCleanup(
    deps.events.listen(({ name, details }) => {
      if (name === GLOBAL_EVENT_NAME) {
        applyGlobalEvent(set, store, details, {
          refreshAll: details.type === "global.disposed" ? refreshEverything : () => queue.refreshAll(),
        })
        return
      }
      const entry = children.get(name)
      if (!entry) return
      children.touch(name)
      applyDirectoryEvent(entry.store, entry.set, details, directoryEffects(entry))
    }),
  )

  createEffect(on(deps.reconnected, refreshEverything, { defer: true }))

  const timers = new Set<ReturnType<typeof setTimeout>>()
  onCleanup(() => {
    for (const timer of timers) clearTimeout(timer)
    queue.dispose()
    children.disposeAll()
  })

  function child(directory: string, options: ChildOptions = {}): DirectoryHandle {
    if (!directory) console.error("No directory provided")
    const entry = children.ensureChild(directory)
    children.pinForOwner(directory)
    children.touch(directory)
    if (options.bootstrap !== false && untrack(() => entry.store.status) === "loading") void bootstrapDirectory(directory)
    return [entry.store, entry.set]
  }

  function updateConfig(config: GlobalStore["config"]) {
    set("reload", "pending")
    const request = deps.client.global.config.update({ config })
    const settle = () => {
      const timer = setTimeout(() => {
        timers.delete(timer)
        set("reload", "complete")
        set("reload", undefined)
        queue.refreshAll()
      }, CONFIG_RELOAD_DELAY)
      timers.add(timer)
    }
    request.then(settle, settle)
    return request
  }

  function meta(directory: string, patch: ProjectMeta) {
    const entry = children.ensureChild(directory)
    const current: ProjectMeta = JSON.parse(JSON.stringify(entry.caches.project[0].value ?? {}))
    const next: ProjectMeta = { ...current, ...patch }
    if (patch.icon) next.icon = { ...current.icon, ...patch.icon }
    if (patch.commands) next.commands = { ...current.commands, ...patch.commands }
    entry.caches.project[1]("value", next)
    entry.set("projectMeta", next)
  }

  function icon(directory: string, value: string | undefined) {
    const entry = children.ensureChild(directory)
    if (entry.caches.icon[0].value === value) return
    entry.caches.icon[1]("value", value)
    entry.set("icon", value)
  }

  void bootstrap()

  return {
    data: store,
    set,
    get ready() {
      return store.ready
    },
    child,
    bootstrap,
    updateConfig,
    project: {
      async loadSessions(directory) {
        const entry = children.ensureChild(directory)
        await loadSessions(env, entry, hooks)
      },
      meta,
      icon,
    },
    children,
    queue,
  }
}
