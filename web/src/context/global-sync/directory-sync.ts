// The state behind the `Sync` context of one project route: the route directory's store with
// message paging, on-demand loads shared per key, and optimistic user messages.

import { type Accessor, createMemo } from "solid-js"
import { createStore, produce, reconcile, type SetStoreFunction, type Store, unwrap } from "solid-js/store"
import type { FerncastClient, Message, ModelRef, Part, Project, Session, UserMessage } from "../../sdk"
import type { GlobalSyncValue } from "./core"
import { limitFor, loadMessages, MESSAGE_PAGE } from "./messages"
import { retry, type RetryOptions } from "./retry"
import { createSharedLoads } from "./shared-loads"
import { SortedList } from "./sorted-list"
import type { BootstrapStatus, DirectoryStore } from "./types"

export interface SyncDeps {
  directory: Accessor<string>
  /** The route directory's client. */
  client: Accessor<FerncastClient<true>>
  global: GlobalSyncValue
  now?: () => number
  retry?: RetryOptions
}

export interface OptimisticAdd {
  /** The directory whose store gets the message (default: the route's). */
  directory?: string
  sessionID: string
  message: Message
  parts: Part[]
}

export interface OptimisticRemove {
  directory?: string
  sessionID: string
  messageID: string
}

export interface OptimisticUserMessage {
  sessionID: string
  messageID: string
  agent?: string
  model?: ModelRef
  parts: Part[]
}

interface History {
  /** The limit of the last message load. */
  limit?: number
  /** Nothing older than what is loaded. */
  complete?: boolean
  loading?: boolean
}

export interface SyncValue {
  readonly data: Store<DirectoryStore>
  readonly set: SetStoreFunction<DirectoryStore>
  readonly status: BootstrapStatus
  readonly ready: boolean
  readonly project: Project | undefined
  session: {
    get(id: string): Session | undefined
    optimistic: {
      add(input: OptimisticAdd): void
      remove(input: OptimisticRemove): void
    }
    addOptimisticMessage(input: OptimisticUserMessage): void
    sync(id: string): Promise<void>
    diff(id: string): Promise<void>
    todo(id: string): Promise<void>
    history: {
      more(id: string): boolean
      loading(id: string): boolean
      loadMore(id: string, count?: number): Promise<void>
    }
    fetch(count?: number): Promise<void>
    readonly more: boolean
    archive(id: string): Promise<void>
  }
  absolute(path: string): string
  readonly directory: string
}

type AnySet = (...args: unknown[]) => void

function insertMessage(set: SetStoreFunction<DirectoryStore>, input: OptimisticAdd) {
  set(
    produce((draft) => {
      const list = (draft.message[input.sessionID] ??= [])
      SortedList.insert(list, input.message)
      draft.part[input.message.id] = SortedList.from(input.parts)
    }),
  )
}

function removeMessage(set: SetStoreFunction<DirectoryStore>, input: OptimisticRemove) {
  set(
    produce((draft) => {
      const list = draft.message[input.sessionID]
      if (list) {
        const { found, index } = SortedList.search(list, input.messageID)
        if (found) list.splice(index, 1)
      }
      delete draft.part[input.messageID]
    }),
  )
}

export function createSyncState(deps: SyncDeps): SyncValue {
  const now = deps.now ?? Date.now
  const global = deps.global
  const handle = createMemo(() => global.child(deps.directory()))
  const store = () => handle()[0]
  const setter = () => handle()[1]
  const shared = createSharedLoads()
  const [history, setHistory] = createStore<Record<string, History>>({})
  const keyOf = (directory: string, sessionID: string) => `${directory}\u0000${sessionID}`

  const storeFor = (directory?: string) =>
    directory && directory !== deps.directory() ? global.child(directory, { bootstrap: false }) : handle()

  function loadPage(sessionID: string, limit: number) {
    const directory = deps.directory()
    const key = keyOf(directory, sessionID)
    const client = deps.client()
    const [store, set] = handle()
    return shared.run(`messages:${key}`, async () => {
      setHistory(key, { ...history[key], loading: true })
      try {
        const loaded = await loadMessages({ client, store, set, sessionID, limit, retry: deps.retry })
        setHistory(key, { limit: loaded.limit, complete: loaded.complete, loading: false })
      } catch (error) {
        setHistory(key, "loading", false)
        throw error
      }
    })
  }

  const value: SyncValue = {
    get data() {
      return store()
    },
    get set() {
      return setter()
    },
    get status() {
      return store().status
    },
    get ready() {
      return store().status !== "loading"
    },
    get project() {
      const id = store().project
      return id ? global.data.project.find((project) => project.id === id) : undefined
    },
    session: {
      get(id) {
        const list = store().session
        const { found, index } = SortedList.search(list, id)
        return found ? list[index] : undefined
      },
      optimistic: {
        add: (input) => insertMessage(storeFor(input.directory)[1], input),
        remove: (input) => removeMessage(storeFor(input.directory)[1], input),
      },
      addOptimisticMessage(input) {
        const message: UserMessage = {
          id: input.messageID,
          sessionID: input.sessionID,
          role: "user",
          time: { created: now() },
          agent: input.agent,
          model: input.model,
        }
        insertMessage(setter(), { sessionID: input.sessionID, message, parts: input.parts })
      },
      async sync(id) {
        const directory = deps.directory()
        const key = keyOf(directory, id)
        const current = unwrap(store())
        const listed = SortedList.search(current.session, id).found
        const loaded = current.message[id] !== undefined && history[key]?.limit !== undefined
        if (listed && loaded) return
        const client = deps.client()
        const set = setter()
        return shared.run(`sync:${key}`, async () => {
          if (!SortedList.search(unwrap(store()).session, id).found) {
            const { data } = await retry(() => client.session.get({ sessionID: id }), deps.retry)
            if (data && typeof data.id === "string" && directory === deps.directory()) {
              set(
                produce((draft) => {
                  SortedList.insert(draft.session, data)
                }),
              )
            }
          }
          const remembered = history[key]?.limit
          if (unwrap(store()).message[id] === undefined || remembered === undefined) {
            await loadPage(id, remembered ?? limitFor(unwrap(store()).message[id]?.length ?? 0))
          }
        })
      },
      diff(id) {
        if (unwrap(store()).session_diff[id] !== undefined) return Promise.resolve()
        const client = deps.client()
        const set = setter() as AnySet
        return shared.run(`diff:${keyOf(deps.directory(), id)}`, async () => {
          const { data } = await retry(() => client.session.diff({ sessionID: id }), deps.retry)
          set("session_diff", id, reconcile(Array.isArray(data) ? data : [], { key: "file" }))
        })
      },
      todo(id) {
        if (unwrap(store()).todo[id] !== undefined) return Promise.resolve()
        const client = deps.client()
        const set = setter() as AnySet
        return shared.run(`todo:${keyOf(deps.directory(), id)}`, async () => {
          const { data } = await retry(() => client.session.todo({ sessionID: id }), deps.retry)
          set("todo", id, reconcile(Array.isArray(data) ? data : [], { key: "id" }))
        })
      },
      history: {
        more(id) {
          const entry = history[keyOf(deps.directory(), id)]
          return store().message[id] !== undefined && entry?.limit !== undefined && !entry.complete
        },
        loading: (id) => history[keyOf(deps.directory(), id)]?.loading === true,
        async loadMore(id, count = MESSAGE_PAGE) {
          const entry = history[keyOf(deps.directory(), id)]
          if (entry?.loading || entry?.complete) return
          await loadPage(id, (entry?.limit ?? 0) + count)
        },
      },
      async fetch(count = 10) {
        const directory = deps.directory()
        const client = deps.client()
        const set = setter()
        set("limit", (limit) => limit + count)
        const { data } = await client.session.list({ directory })
        if (directory !== deps.directory()) return
        // Archived sessions stay out of the list, as in every other session load.
        const sessions = SortedList.from((Array.isArray(data) ? data : []).filter((session) => !session?.time?.archived))
        set("session", reconcile(sessions.slice(0, unwrap(store()).limit), { key: "id" }))
      },
      get more() {
        return store().session.length >= store().limit
      },
      async archive(id) {
        const client = deps.client()
        const set = setter()
        await client.session.update({ sessionID: id, time: { archived: now() } })
        set(
          produce((draft) => {
            const { found, index } = SortedList.search(draft.session, id)
            if (found) draft.session.splice(index, 1)
          }),
        )
      },
    },
    absolute: (path) => `${store().path.directory}/${path}`.replace("//", "/"),
    get directory() {
      return store().path.directory
    },
  }
  return value
}
