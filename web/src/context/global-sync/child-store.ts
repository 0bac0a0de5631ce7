// The directory stores: one per project directory in use, each in its own reactive root owned by
// `GlobalSync`, with its persisted caches, pins and in-flight work, evicted when too many or idle.

import { createEffect, createRoot, getOwner, onCleanup, type Owner, runWithOwner, untrack } from "solid-js"
import { createStore, type SetStoreFunction, type Store } from "solid-js/store"
import type { VcsInfo } from "../../sdk"
import { type Persisted, persistedIn, persistTarget } from "../persist"
import type { Platform } from "../platform"
import { canDisposeDirectory, DIRECTORY_IDLE_MS, MAX_DIRECTORY_STORES, pickDirectoriesToEvict } from "./eviction"
import { DEFAULT_SESSION_LIMIT, type DirectoryStore, initialDirectoryStore, type ProjectMeta } from "./types"

export interface Cached<T> {
  value?: T
}

export interface DirectoryCaches {
  vcs: Persisted<Cached<VcsInfo>>
  project: Persisted<Cached<ProjectMeta>>
  icon: Persisted<Cached<string>>
}

/** When an event last changed an entry (see `EventTarget`), to keep it from an older answer. */
export interface EventClock {
  seq: number
  touched: Map<string, number>
}

export interface ChildEntry {
  directory: string
  store: Store<DirectoryStore>
  set: SetStoreFunction<DirectoryStore>
  caches: DirectoryCaches
  disposeRoot: () => void
  lastAccess: number
  pins: number
  /** The reactive owners that hold a pin. */
  owners: Set<Owner>
  bootstrap?: Promise<void>
  sessionLoad?: Promise<boolean>
  /** The store's `limit` when the sessions were last loaded. */
  sessionLoadLimit?: number
  clock: EventClock
}

export interface ChildStoreOptions {
  /** The owner of every store's root (`GlobalSync`'s). */
  owner: Owner
  storage: Platform["storage"]
  now?: () => number
  /** Called after a directory is disposed (to forget its client, its queue entry, ...). */
  onDispose?: (directory: string) => void
}

export function createChildStoreManager(options: ChildStoreOptions) {
  const now = options.now ?? Date.now
  const entries = new Map<string, ChildEntry>()
  // "Load more" raises a directory's session limit. A store evicted while the person was elsewhere
  // is made again with the limit it had, so they find as many sessions listed as they asked for.
  const raisedLimits = new Map<string, number>()

  const persistCache = <T>(directory: string, name: string): Persisted<Cached<T>> =>
    persistedIn(options.storage, persistTarget.workspace(directory, name, [`${name}.v1`]), createStore<Cached<T>>({}))

  function ensureChild(directory: string): ChildEntry {
    let entry = entries.get(directory)
    if (entry) return entry
    entry = createRoot((disposeRoot) => {
      const caches: DirectoryCaches = {
        vcs: persistCache<VcsInfo>(directory, "vcs"),
        project: persistCache<ProjectMeta>(directory, "project"),
        icon: persistCache<string>(directory, "icon"),
      }
      const [store, set] = createStore<DirectoryStore>({
        ...initialDirectoryStore(),
        limit: raisedLimits.get(directory) ?? DEFAULT_SESSION_LIMIT,
        projectMeta: caches.project[0].value,
        icon: caches.icon[0].value,
        vcs: caches.vcs[0].value,
      })
      createEffect(() => set("projectMeta", caches.project[0].value))
      createEffect(() => set("icon", caches.icon[0].value))
      createEffect(() => {
        const cached = caches.vcs[0].value
        if (caches.vcs[3]() && cached?.branch && !store.vcs) set("vcs", { ...cached })
      })
      return {
        directory,
        store,
        set,
        caches,
        disposeRoot,
        lastAccess: now(),
        pins: 0,
        owners: new Set(),
        clock: { seq: 0, touched: new Map() },
      } satisfies ChildEntry
    }, options.owner)
    entries.set(directory, entry)
    return entry
  }

  /** Marks a use; runs an eviction pass when one could evict anything (this runs on every event). */
  function touch(directory: string) {
    const at = now()
    const entry = entries.get(directory)
    if (entry) entry.lastAccess = at
    if (entries.size > MAX_DIRECTORY_STORES) return evict()
    for (const other of entries.values()) if (at - other.lastAccess >= DIRECTORY_IDLE_MS) return evict()
  }

  function isPinned(directory: string) {
    return (entries.get(directory)?.pins ?? 0) > 0
  }

  function disposeDirectory(directory: string): boolean {
    const entry = entries.get(directory)
    const ok = canDisposeDirectory({
      exists: !!entry,
      pinned: isPinned(directory),
      bootstrapping: !!entry?.bootstrap,
      loadingSessions: !!entry?.sessionLoad,
    })
    if (!ok || !entry) return false
    const limit = untrack(() => entry.store.limit)
    if (limit > DEFAULT_SESSION_LIMIT) raisedLimits.set(directory, limit)
    entries.delete(directory)
    entry.disposeRoot()
    options.onDispose?.(directory)
    return true
  }

  function evict() {
    const lastAccess = new Map([...entries].map(([directory, entry]) => [directory, entry.lastAccess]))
    for (const directory of pickDirectoriesToEvict({ lastAccess, isPinned, now: now() })) disposeDirectory(directory)
  }

  function pin(directory: string) {
    const entry = entries.get(directory)
    if (entry) entry.pins++
  }

  function unpin(directory: string) {
    const entry = entries.get(directory)
    if (!entry || entry.pins === 0) return
    entry.pins--
    if (entry.pins === 0) evict()
  }

  /** Runs `task` with the directory pinned. */
  async function pinned<T>(directory: string, task: () => Promise<T>): Promise<T> {
    pin(directory)
    try {
      return await task()
    } finally {
      unpin(directory)
    }
  }

  /** Pins the directory once for the calling reactive owner, until that owner is disposed. */
  function pinForOwner(directory: string, owner: Owner | null = getOwner()) {
    const entry = entries.get(directory)
    if (!entry || !owner || owner === options.owner || entry.owners.has(owner)) return
    entry.owners.add(owner)
    pin(directory)
    // Registered on the caller's owner: its disposal releases the pin.
    runWithOwner(owner, () =>
      onCleanup(() => {
        entry.owners.delete(owner)
        if (entries.get(directory) === entry) unpin(directory)
      }),
    )
  }

  function disposeAll() {
    for (const [directory, entry] of [...entries]) {
      entries.delete(directory)
      entry.disposeRoot()
      options.onDispose?.(directory)
    }
  }

  return {
    ensureChild,
    get: (directory: string) => entries.get(directory),
    directories: () => [...entries.keys()],
    touch,
    pin,
    unpin,
    pinned,
    pinForOwner,
    isPinned,
    disposeDirectory,
    evict,
    disposeAll,
  }
}

export type ChildStoreManager = ReturnType<typeof createChildStoreManager>
