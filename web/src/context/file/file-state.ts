// The `File` context's state over one project directory: file contents with a bounded cache, the
// lazily listed tree, the path helpers and the reaction to file-watcher events. The context
// (../file.tsx) binds it to the route; tests give it a fake client.

import { batch, untrack } from "solid-js"
import { createStore, produce, reconcile } from "solid-js/store"
import type { FileContent, FileNode } from "../../sdk"
import { approxBytes, createContentCache, type ContentCacheOptions } from "./content-cache"
import { createPathHelpers } from "./paths"
import { createLatestRequests } from "./requests"
import { createFileTreeStore, own as ownEntry } from "./tree-store"
import { invalidateFromWatcher, type WatcherEvent } from "./watcher"

export interface FileEntry {
  path: string
  name: string
  loaded?: boolean
  loading?: boolean
  error?: string
  content?: FileContent
}

export interface FileClient {
  read(path: string): Promise<FileContent>
  list(path: string): Promise<FileNode[]>
  find(query: string, dirs: boolean, signal?: AbortSignal): Promise<string[]>
}

export interface FileStateOptions {
  directory: () => string
  client: () => FileClient
  /** Shows the failure (a toast) and answers its message. */
  onLoadError: (error: unknown) => string
  onListError: (error: unknown) => string
  cache?: Pick<ContentCacheOptions, "maxFiles" | "maxBytes">
}

const storable = (path: string) => path !== "__proto__"
const nameOf = (path: string) => path.slice(path.lastIndexOf("/") + 1)

export function createFileState(options: FileStateOptions) {
  const paths = createPathHelpers(options.directory)
  const [files, setFiles] = createStore<Record<string, FileEntry>>({})
  const own = (path: string) => ownEntry(files, path)
  const requests = createLatestRequests()
  const cache = createContentCache({
    ...options.cache,
    onEvict: (path) => {
      if (own(path)) setFiles(path, produce((entry) => void Object.assign(entry, { content: undefined, loaded: false })))
    },
  })
  const tree = createFileTreeStore({
    directory: options.directory,
    normalizeDir: paths.normalizeDir,
    list: (path) => options.client().list(path),
    onError: options.onListError,
  })

  function load(input: string, loadOptions?: { force?: boolean }): Promise<void> {
    const path = paths.normalize(input)
    if (!path || !storable(path)) return Promise.resolve()
    const directory = options.directory()
    const key = `${directory}\n${path}`
    if (!own(path)) setFiles(path, { path, name: nameOf(path) })
    if (!loadOptions?.force) {
      if (untrack(() => files[path]?.loaded)) return Promise.resolve()
      const pending = requests.pending(key)
      if (pending) return pending
    }
    setFiles(path, { loading: true, error: undefined })
    const same = () => options.directory() === directory
    return requests.start(key, async (current) => {
      try {
        const content = await options.client().read(path)
        if (!same() || !current()) return
        batch(() => {
          setFiles(path, { loaded: true, loading: false, content })
          if (content) {
            cache.record(path, approxBytes(content))
            cache.evictContentLru(new Set([path]))
          }
        })
      } catch (error) {
        if (!same() || !current()) return
        setFiles(path, { loading: false, error: options.onLoadError(error) })
      }
    })
  }

  function get(input: string): FileEntry | undefined {
    const path = paths.normalize(input)
    const entry = own(path)
    const content = entry?.content
    if (content) {
      untrack(() => {
        if (cache.has(path)) cache.touch(path)
        else cache.record(path, approxBytes(content))
      })
    }
    return entry
  }

  /** Everything of the former directory is forgotten; its answers still to come are dropped. */
  function reset() {
    requests.clear()
    cache.clear()
    batch(() => {
      setFiles(reconcile({}))
      tree.reset()
    })
  }

  const search = async (query: string, dirs: boolean, signal?: AbortSignal) => {
    try {
      return (await options.client().find(query, dirs, signal)).map(paths.normalize)
    } catch {
      return []
    }
  }

  function onWatcher(event: WatcherEvent) {
    invalidateFromWatcher(event, {
      normalize: paths.normalize,
      hasFile: (path) => !!own(path),
      reloadFile: (path) => void load(path, { force: true }),
      isDirectory: (path) => tree.node(path)?.type === "directory",
      isListed: (path) => !!tree.dirState(path)?.loaded,
      relist: (path) => void tree.listDir(path, { force: true }),
    })
  }

  return {
    ...paths,
    tree: {
      list: tree.listDir,
      refresh: (path: string) => tree.listDir(path, { force: true }),
      state: tree.dirState,
      children: tree.children,
      childPaths: tree.childPaths,
      expandedDirs: tree.expandedDirs,
      node: tree.node,
      expand: tree.expandDir,
      collapse: tree.collapseDir,
      toggle(path: string) {
        if (tree.dirState(path)?.expanded) tree.collapseDir(path)
        else void tree.expandDir(path)
      },
    },
    get,
    load,
    reset,
    onWatcher,
    searchFiles: (query: string, signal?: AbortSignal) => search(query, false, signal),
    searchFilesAndDirectories: (query: string, signal?: AbortSignal) => search(query, true, signal),
    /** For tests and benchmarks: the content cache's count and total. */
    cacheStats: () => ({ size: cache.size, total: cache.total }),
  }
}

export type FileState = ReturnType<typeof createFileState>
