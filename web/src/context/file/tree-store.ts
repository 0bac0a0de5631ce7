// The lazily listed project tree: nodes by path and one state per directory ("" is the root).
// Listings are shared while in flight, the newest forced listing wins, and answers for a
// directory that has changed meanwhile are dropped.
//
// Nodes are kept in a plain map behind one version signal rather than in a store: a listing of
// thousands of entries is then stored in one pass (a store tracks each key it writes), and what
// reads nodes follows a listing's arrival as a whole.

import { batch, createSignal } from "solid-js"
import { createStore, reconcile, unwrap } from "solid-js/store"
import type { FileNode } from "../../sdk"
import { createLatestRequests } from "./requests"

export interface DirectoryState {
  expanded: boolean
  loaded?: boolean
  loading?: boolean
  error?: string
  children?: string[]
}

export interface FileTreeStoreOptions {
  /** The project directory requests are made for; answers are kept only while it stays. */
  directory: () => string
  normalizeDir: (path: string) => string
  list: (path: string) => Promise<FileNode[]>
  /** Reports a failed listing (a toast) and answers its message. */
  onError: (error: unknown) => string
}

const ROOT_STATE = (): Record<string, DirectoryState> => ({ "": { expanded: true } })
// A file named "__proto__" would reach the store's prototype through a plain key.
const storable = (path: string) => path !== "__proto__"
/**
 * A store's own entry. The read comes first so that it is tracked even while the key is missing
 * (a key check alone is not); inherited names such as "constructor" answer nothing.
 */
export function own<T>(map: Record<string, T>, key: string): T | undefined {
  const value = map[key]
  return Object.hasOwn(map, key) ? value : undefined
}

export function createFileTreeStore(options: FileTreeStoreOptions) {
  const nodes = new Map<string, FileNode>()
  const [version, setVersion] = createSignal(0)
  const nodeOf = (path: string) => {
    version()
    return nodes.get(path)
  }
  const [dirs, setDirs] = createStore<Record<string, DirectoryState>>(ROOT_STATE())
  const requests = createLatestRequests()

  const ensure = (path: string) => {
    if (!own(dirs, path)) setDirs(path, { expanded: false })
  }

  function listDir(input: string, listOptions?: { force?: boolean }): Promise<void> {
    const path = options.normalizeDir(input)
    if (!storable(path)) return Promise.resolve()
    ensure(path)
    const pending = requests.pending(path)
    if (!listOptions?.force) {
      if (dirs[path]?.loaded) return Promise.resolve()
      if (pending) return pending
    }
    setDirs(path, { loading: true, error: undefined })
    const directory = options.directory()
    const same = () => options.directory() === directory
    return requests.start(path, async (current) => {
      try {
        const listed = await options.list(path)
        if (!same() || !current()) return
        const paths = listed.map((node) => node.path).filter(storable)
        const kept = new Set(paths)
        batch(() => {
          for (const former of unwrap(own(dirs, path)?.children) ?? []) {
            if (kept.has(former)) continue
            const removed = nodes.get(former)
            nodes.delete(former)
            if (removed?.type !== "directory") continue
            const prefix = `${former}/`
            for (const key of nodes.keys()) if (key.startsWith(prefix)) nodes.delete(key)
          }
          for (const node of listed) if (storable(node.path)) nodes.set(node.path, node)
          setVersion((current) => current + 1)
          setDirs(path, { loaded: true, loading: false, children: paths })
        })
      } catch (error) {
        if (!same() || !current()) return
        setDirs(path, { loading: false, error: options.onError(error) })
      }
    })
  }

  return {
    listDir,
    expandDir(input: string) {
      const path = options.normalizeDir(input)
      if (!storable(path)) return Promise.resolve()
      ensure(path)
      setDirs(path, "expanded", true)
      return listDir(path)
    },
    collapseDir(input: string) {
      const path = options.normalizeDir(input)
      if (own(dirs, path)) setDirs(path, "expanded", false)
    },
    dirState: (input: string): DirectoryState | undefined => own(dirs, options.normalizeDir(input)),
    node: (path: string): FileNode | undefined => nodeOf(path),
    /**
     * The listed children's paths, in the listing's order. Tracks the listing, not each entry: a
     * folder of thousands of entries stays one reactive read.
     */
    childPaths(input: string): string[] {
      const children = own(dirs, options.normalizeDir(input))?.children
      if (!children) return []
      return unwrap(children).filter((path) => nodes.has(path))
    },
    /** The directories shown open. */
    expandedDirs(): Set<string> {
      const open = new Set<string>()
      for (const path of Object.keys(dirs)) if (dirs[path]?.expanded) open.add(path)
      return open
    },
    children(input: string): FileNode[] {
      const state = own(dirs, options.normalizeDir(input))
      return unwrap(state?.children ?? []).map(nodeOf).filter((node): node is FileNode => !!node)
    },
    reset() {
      requests.clear()
      batch(() => {
        nodes.clear()
        setVersion((current) => current + 1)
        setDirs(reconcile(ROOT_STATE()))
      })
    },
  }
}

export type FileTreeStore = ReturnType<typeof createFileTreeStore>
