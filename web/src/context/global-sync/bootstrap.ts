// Filling the stores over the HTTP interface: the global bootstrap, a directory's bootstrap and
// its root-session load. Failures end as toasts and console lines; the stores keep what they had.

import { batch } from "solid-js"
import { produce, reconcile, type SetStoreFunction, unwrap } from "solid-js/store"
import type { FerncastClient, PermissionRequest, QuestionRequest, Session, SessionStatus } from "../../sdk"
import { errorMessage } from "../../sdk"
import type { ChildEntry, EventClock } from "./child-store"
import { normalizeProviderList } from "./providers"
import { isShownProject } from "./reducer"
import { retry, type RetryOptions } from "./retry"
import { sessionTotal, trimSessions } from "./sessions"
import { SortedList } from "./sorted-list"
import { limitFor, loadMessages } from "./messages"
import type { DirectoryStore, EventTarget, GlobalStore } from "./types"

export interface Toaster {
  (options: { variant: "error"; title: string; description?: string }): void
}

export interface SyncEnvironment {
  /** The server's client without a directory. */
  client: FerncastClient<true>
  /** A client for one project directory (cached per directory). */
  clientFor(directory: string): FerncastClient<true>
  /** The server address, for the connection toast. */
  url: string
  t: (key: string, params?: Record<string, string | number>) => string
  toast: Toaster
  now: () => number
  retry?: RetryOptions
  log?: (message: string, error: unknown) => void
}

const log = (env: SyncEnvironment, message: string, error: unknown) =>
  (env.log ?? ((text, cause) => console.error(text, cause)))(message, error)

function messageOf(error: unknown, env: SyncEnvironment): string {
  return errorMessage((error ?? {}) as {}, env.t("common.requestFailed"))
}

/** The last component of a directory path. */
export function directoryName(directory: string): string {
  const parts = directory.split(/[/\\]+/).filter(Boolean)
  return parts[parts.length - 1] ?? directory
}

// ---------------------------------------------------------------------------------------------
// Global

export async function bootstrapGlobal(env: SyncEnvironment, set: SetStoreFunction<GlobalStore>): Promise<void> {
  let healthy = false
  try {
    healthy = (await env.client.global.health()).data?.healthy === true
  } catch {
    healthy = false
  }
  if (!healthy) {
    env.toast({
      variant: "error",
      title: env.t("dialog.server.add.error"),
      description: env.t("error.globalSync.connectFailed", { url: env.url }),
    })
    set("ready", true)
    return
  }

  const run = (task: () => Promise<void>) => retry(task, env.retry)
  const results = await Promise.allSettled([
    run(async () => set("path", reconcile((await env.client.path.get()).data))),
    run(async () => set("config", reconcile((await env.client.global.config.get()).data ?? {}))),
    run(async () => {
      const projects = (await env.client.project.list()).data
      const shown = SortedList.from((Array.isArray(projects) ? projects : []).filter(isShownProject))
      set("project", reconcile(shown, { key: "id" }))
    }),
    run(async () => {
      try {
        set("provider", reconcile(normalizeProviderList((await env.client.provider.list()).data)))
      } catch (error) {
        set("provider", reconcile(normalizeProviderList()))
        throw error
      }
    }),
    run(async () => set("provider_auth", reconcile((await env.client.provider.auth()).data ?? {}))),
  ])
  const failures = results.filter((result): result is PromiseRejectedResult => result.status === "rejected")
  if (failures.length > 0) {
    const more = failures.length > 1 ? ` (+${failures.length - 1} more)` : ""
    env.toast({
      variant: "error",
      title: env.t("common.requestFailed"),
      description: messageOf(failures[0]!.reason, env) + more,
    })
  }
  set("ready", true)
}

// ---------------------------------------------------------------------------------------------
// Events newer than an answer

export function markEvent(clock: EventClock, kind: EventTarget, id: string) {
  clock.seq++
  clock.touched.set(`${kind}\u0000${id}`, clock.seq)
}

/** An event changed the entry after the request that is answering now had left. */
export function changedSince(clock: EventClock, kind: EventTarget, id: string, since: number) {
  return (clock.touched.get(`${kind}\u0000${id}`) ?? 0) > since
}

// ---------------------------------------------------------------------------------------------
// Directory

export interface DirectoryHooks {
  /** Runs `task` with the directory pinned. */
  pinned<T>(directory: string, task: () => Promise<T>): Promise<T>
  saveVcs(entry: ChildEntry, branch: string): void
}

/** Groups requests by session (dropping those without id or session), each list sorted by id. */
export function groupBySession<T extends { id: string; sessionID: string }>(items: readonly T[]): Record<string, T[]> {
  const groups: Record<string, T[]> = {}
  for (const item of items) {
    if (typeof item?.id !== "string" || !item.id || typeof item.sessionID !== "string" || !item.sessionID) continue
    ;(groups[item.sessionID] ??= []).push(item)
  }
  for (const key of Object.keys(groups)) groups[key] = SortedList.from(groups[key]!)
  return groups
}

function setGrouped(
  set: SetStoreFunction<DirectoryStore>,
  field: "permission" | "question",
  groups: Record<string, Array<PermissionRequest | QuestionRequest>>,
) {
  const anySet = set as (...args: unknown[]) => void
  batch(() => {
    for (const [sessionID, list] of Object.entries(groups)) anySet(field, sessionID, reconcile(list, { key: "id" }))
    set(
      produce((draft) => {
        const current = draft[field] as Record<string, unknown[]>
        for (const sessionID of Object.keys(current)) if (!groups[sessionID]) current[sessionID] = []
      }),
    )
  })
}

/**
 * Loads the directory's root sessions, unless a load with at least the current limit was made
 * already (`force` loads again all the same). Answers whether the list is loaded.
 */
export async function loadSessions(
  env: SyncEnvironment,
  entry: ChildEntry,
  hooks: DirectoryHooks,
  force = false,
): Promise<boolean> {
  if (entry.sessionLoad) return entry.sessionLoad
  const { directory, store, set } = entry
  const run = hooks.pinned(directory, async () => {
    const limit = store.limit
    if (!force && entry.sessionLoadLimit !== undefined && entry.sessionLoadLimit >= limit) {
      const permission = unwrap(store).permission
      set("session", reconcile(trimSessions(unwrap(store).session, { limit, permission, now: env.now() }), { key: "id" }))
      return true
    }
    const client = env.clientFor(directory)
    const since = entry.clock.seq
    try {
      const fetchLimit = Math.max(limit + 50, 50)
      let fetched: Session[]
      let limited: number | undefined = fetchLimit
      try {
        fetched = (await client.session.list({ directory, roots: true, limit: fetchLimit })).data
      } catch {
        limited = undefined
        fetched = (await client.session.list({ directory, roots: true })).data
      }
      const roots = SortedList.from((Array.isArray(fetched) ? fetched : []).filter((session) => !session?.time?.archived))
      const current = unwrap(store).session
      const byId = new Map(current.map((session) => [session.id, session]))
      // A session that an event changed since the request left keeps the event's version.
      const answered = roots.flatMap((session) => {
        if (!changedSince(entry.clock, "session", session.id, since)) return [session]
        const newer = byId.get(session.id)
        return newer ? [newer] : []
      })
      const answeredIds = new Set(answered.map((session) => session.id))
      const extra = current.filter(
        (session) =>
          !answeredIds.has(session.id) && (session.parentID || changedSince(entry.clock, "session", session.id, since)),
      )
      const kept = trimSessions([...answered, ...extra], { limit, permission: unwrap(store).permission, now: env.now() })
      batch(() => {
        set("session", reconcile(kept, { key: "id" }))
        set("sessionTotal", sessionTotal(roots.length, limited))
      })
      entry.sessionLoadLimit = limit
      return true
    } catch (error) {
      log(env, "Failed to load sessions", error)
      env.toast({
        variant: "error",
        title: env.t("toast.session.listFailed.title", { project: directoryName(directory) }),
        description: messageOf(error, env),
      })
      return false
    }
  }).finally(() => {
    entry.sessionLoad = undefined
  })
  entry.sessionLoad = run
  return run
}

export async function bootstrapInstance(env: SyncEnvironment, entry: ChildEntry, hooks: DirectoryHooks): Promise<void> {
  if (entry.bootstrap) return entry.bootstrap
  const { directory, store, set } = entry
  const run = hooks.pinned(directory, async () => {
    const client = env.clientFor(directory)
    const since = entry.clock.seq
    set("status", "loading")
    const guarded = (task: () => Promise<void>) => retry(task, env.retry)
    try {
      await Promise.all([
        guarded(async () => set("project", (await client.project.current()).data?.id ?? "")),
        guarded(async () => {
          try {
            set("provider", reconcile(normalizeProviderList((await client.provider.list()).data)))
          } catch (error) {
            set("provider", reconcile(normalizeProviderList()))
            throw error
          }
        }),
        guarded(async () => set("agent", reconcile((await client.app.agents()).data ?? []))),
        guarded(async () => set("config", reconcile((await client.config.get()).data ?? {}))),
      ])
    } catch (error) {
      log(env, "Failed to bootstrap instance", error)
      env.toast({ variant: "error", title: `Failed to reload ${directoryName(directory)}`, description: messageOf(error, env) })
      set("status", "partial")
      return
    }

    set("status", "partial")
    const results = await Promise.allSettled([
      (async () => set("path", reconcile((await client.path.get()).data)))(),
      (async () => set("command", reconcile((await client.command.list()).data ?? [])))(),
      (async () => {
        const answer: Record<string, SessionStatus> = { ...((await client.session.status()).data ?? {}) }
        const current = unwrap(store).session_status
        // Statuses that an event set since the request left are newer than the answer.
        for (const sessionID of new Set([...Object.keys(answer), ...Object.keys(current)])) {
          if (!changedSince(entry.clock, "session_status", sessionID, since)) continue
          if (current[sessionID]) answer[sessionID] = current[sessionID]!
          else delete answer[sessionID]
        }
        set("session_status", reconcile(answer))
      })(),
      (async () => {
        // The session load reports its own failure; the bootstrap stays "partial" after one.
        if (!(await loadSessions(env, entry, hooks, true))) throw new Error("Failed to load sessions")
      })(),
      (async () => set("mcp", reconcile((await client.mcp.status()).data ?? {})))(),
      (async () => set("lsp", reconcile((await client.lsp.status()).data ?? [])))(),
      (async () => {
        const vcs = (await client.vcs.get()).data
        if (!vcs || typeof vcs !== "object" || Object.keys(vcs).length === 0) return
        set("vcs", { ...vcs })
        if (vcs.branch) hooks.saveVcs(entry, vcs.branch)
      })(),
      (async () => setGrouped(set, "permission", groupBySession((await client.permission.list()).data ?? [])))(),
      (async () => setGrouped(set, "question", groupBySession((await client.question.list()).data ?? [])))(),
      // Messages held from before (a fresh bootstrap after missed events) are loaded again, so
      // that the parts an event carried while the stream was down are there too.
      ...Object.entries(unwrap(store).message).map(([sessionID, held]) =>
        loadMessages({
          client,
          store,
          set,
          sessionID,
          limit: limitFor(held.length),
          retry: env.retry,
          skip: (messageID) => changedSince(entry.clock, "message", messageID, since),
        }),
      ),
    ])
    set("status", results.every((result) => result.status === "fulfilled") ? "complete" : "partial")
  }).finally(() => {
    entry.bootstrap = undefined
  })
  entry.bootstrap = run
  return run
}
