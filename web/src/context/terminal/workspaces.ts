// The terminal tabs of the workspaces a session route has shown: one persisted state per
// directory segment, kept in a cache of the 20 most recently used, each in its own reactive root.

import { type Accessor, batch, createEffect, createRoot, untrack } from "solid-js"
import { createStore, produce, type SetStoreFunction, type Store } from "solid-js/store"
import type { Platform } from "../platform"
import { persistedIn, persistTarget } from "../persist"
import {
  cycledId,
  defaultTitle,
  migrateTitleNumbers,
  movedTab,
  nextTitleNumber,
  type TerminalRecord,
  usableRecords,
  withoutExitedTab,
  withoutTab,
  type WorkspaceTerminals,
} from "./record"

export const WORKSPACE_CACHE_LIMIT = 20

/** What the tabs need of the server: the PTY operations of the route directory's client. */
export interface PtyClient {
  create(input: { title: string }): Promise<{ data?: { id?: string; title?: string } | undefined }>
  update(input: { ptyID: string; title?: string; size?: { rows: number; cols: number } }): Promise<unknown>
  remove(input: { ptyID: string }): Promise<unknown>
}

export interface WorkspacesOptions {
  storage: Platform["storage"]
  pty: () => PtyClient
  /** The route's encoded directory and its session id. */
  segment: Accessor<string>
  sessionID: Accessor<string | undefined>
  log?: (message: string, error: unknown) => void
}

/** The persisted key and the two older keys of a workspace's terminal state. */
export function terminalTarget(segment: string, sessionID: string | undefined) {
  const legacy = [...(sessionID ? [`${segment}/terminal/${sessionID}.v1`] : []), `${segment}/terminal.v1`]
  return persistTarget.workspace(segment, "terminal", legacy)
}

export type RecordUpdate = Partial<TerminalRecord> & { id: string }

interface Workspace {
  ready: Accessor<boolean>
  state: Store<WorkspaceTerminals>
  set: SetStoreFunction<WorkspaceTerminals>
  /** Numbers of tabs being created, so that quick repeats do not take the same number. */
  pending: Set<number>
  dispose(): void
}

export function createTerminalWorkspaces(options: WorkspacesOptions) {
  const log = options.log ?? ((message, error) => console.error(message, error))
  const cache = new Map<string, Workspace>()

  function open(segment: string, sessionID: string | undefined): Workspace {
    return createRoot((dispose) => {
      const [state, set, , ready] = persistedIn(
        options.storage,
        terminalTarget(segment, sessionID),
        createStore<WorkspaceTerminals>({ all: [] }),
      )
      // Once, when the stored state has loaded: default titles get their number.
      createEffect(() => {
        if (!ready()) return
        untrack(() => {
          const migrated = migrateTitleNumbers(usableRecords(state.all))
          if (migrated) set("all", migrated)
        })
      })
      return { ready, state, set, pending: new Set<number>(), dispose }
    })
  }

  function touch(key: string): Workspace {
    let entry = cache.get(key)
    if (entry) cache.delete(key)
    else entry = open(options.segment(), options.sessionID())
    cache.set(key, entry)
    for (const [old, stale] of cache) {
      if (cache.size <= WORKSPACE_CACHE_LIMIT) break
      cache.delete(old)
      stale.dispose()
    }
    return entry
  }

  // One lookup per change of segment, shared by every reader.
  let memo: { key: string; workspace: Workspace } | undefined
  const workspace = (): Workspace => {
    const key = `${options.segment()}:__workspace__`
    if (memo?.key !== key) memo = { key, workspace: untrack(() => touch(key)) }
    return memo.workspace
  }

  const all = (): TerminalRecord[] => usableRecords(workspace().state.all)
  const find = (id: string) => all().find((record) => record.id === id)

  async function create() {
    const ws = untrack(workspace)
    const number = nextTitleNumber([
      ...untrack(all),
      ...[...ws.pending].map((titleNumber) => ({ title: "", titleNumber })),
    ])
    ws.pending.add(number)
    try {
      const { data } = await options.pty().create({ title: defaultTitle(number) })
      if (!data?.id) return
      const record: TerminalRecord = { id: data.id, title: data.title || "Terminal", titleNumber: number }
      batch(() => {
        ws.set("all", (list) => [...usableRecords(list), record])
        ws.set("active", record.id)
      })
    } catch (error) {
      log("Failed to create terminal", error)
    } finally {
      ws.pending.delete(number)
    }
  }

  function update(fields: RecordUpdate) {
    const ws = untrack(workspace)
    const index = untrack(all).findIndex((record) => record.id === fields.id)
    // A tab closed meanwhile is not brought back, and its PTY is gone.
    if (index === -1) return
    ws.set("all", index, (record) => ({ ...record, ...fields }))
    const title = untrack(all)[index]!.title
    const size =
      typeof fields.rows === "number" && typeof fields.cols === "number"
        ? { rows: fields.rows, cols: fields.cols }
        : undefined
    options
      .pty()
      .update({ ptyID: fields.id, title, ...(size ? { size } : {}) })
      .catch((error) => log("Failed to update terminal", error))
  }

  async function clone(id: string) {
    const ws = untrack(workspace)
    const old = untrack(() => find(id))
    if (!old) return
    let data: { id?: string; title?: string } | undefined
    try {
      data = (await options.pty().create({ title: old.title })).data
    } catch (error) {
      log("Failed to clone terminal", error)
      return
    }
    if (!data?.id) return
    const fresh = data.id
    const index = usableRecords(ws.state.all).findIndex((record) => record.id === id)
    if (index === -1) {
      // The tab went away while the new PTY was being made: nothing may hold it.
      options.pty().remove({ ptyID: fresh }).catch(() => {})
      return
    }
    batch(() => {
      ws.set("all", index, (record) => ({
        ...record,
        id: fresh,
        title: data.title || old.title,
        titleNumber: old.titleNumber,
      }))
      if (ws.state.active === id) ws.set("active", fresh)
    })
    // The old PTY would otherwise keep running, unreachable, with its processes.
    options.pty().remove({ ptyID: id }).catch(() => {})
  }

  function replace(ws: Workspace, next: WorkspaceTerminals) {
    batch(() => {
      ws.set("all", next.all)
      ws.set("active", next.active)
    })
  }

  function close(id: string) {
    const ws = untrack(workspace)
    const state = { all: untrack(all), active: ws.state.active }
    if (state.all.some((record) => record.id === id)) replace(ws, withoutTab(state, id))
    options
      .pty()
      .remove({ ptyID: id })
      .catch((error) => log("Failed to close terminal", error))
  }

  function exited(id: string) {
    const ws = untrack(workspace)
    const state = { all: untrack(all), active: ws.state.active }
    const next = withoutExitedTab(state, id)
    if (next !== state) replace(ws, next)
  }

  function activate(id: string | undefined) {
    if (id !== undefined) untrack(workspace).set("active", id)
  }

  return {
    ready: () => workspace().ready(),
    all,
    active: () => workspace().state.active,
    new: create,
    update,
    clone,
    open: (id: string) => activate(id),
    next: () => activate(cycledId({ all: untrack(all), active: untrack(workspace).state.active }, 1)),
    previous: () => activate(cycledId({ all: untrack(all), active: untrack(workspace).state.active }, -1)),
    close,
    move(id: string, index: number) {
      const list = untrack(all)
      const next = movedTab(list, id, index)
      if (next !== list) untrack(workspace).set("all", next as TerminalRecord[])
    },
    /** Removes the tab of a PTY that exited; an unknown id changes nothing. */
    exited,
    /** How many workspaces are cached (for tests). */
    cached: () => cache.size,
    dispose() {
      for (const entry of cache.values()) entry.dispose()
      cache.clear()
      memo = undefined
    },
  }
}

export type TerminalWorkspaces = ReturnType<typeof createTerminalWorkspaces>
