// Which sessions a directory store keeps, and how it forgets one.

import type { Message, PermissionRequest, Session } from "../../sdk"
import { compareIds, SortedList } from "./sorted-list"
import type { DirectoryStore } from "./types"

/** Sessions updated within this long stay in the list beyond the limit. */
export const RECENT_WINDOW_MS = 4 * 60 * 60 * 1000
/** At most this many recent roots are kept beyond the limit. */
export const RECENT_MAX = 50

function isLive(session: Session | undefined): session is Session {
  return !!session && typeof session.id === "string" && session.id !== "" && !session.time?.archived
}

function updatedAt(session: Session): number {
  return session.time?.updated ?? session.time?.created ?? 0
}

/** The most recently updated sessions after `cutoff`, later first (ties by id), without repeats. */
export function takeRecentSessions(sessions: readonly Session[], limit: number, cutoff: number): Session[] {
  const seen = new Set<string>()
  const recent = sessions
    .filter((session) => updatedAt(session) > cutoff)
    .sort((a, b) => updatedAt(b) - updatedAt(a) || compareIds(a.id, b.id))
  const result: Session[] = []
  for (const session of recent) {
    if (result.length >= limit) break
    if (seen.has(session.id)) continue
    seen.add(session.id)
    result.push(session)
  }
  return result
}

export interface TrimOptions {
  limit: number
  permission?: Record<string, PermissionRequest[] | undefined>
  now?: number
}

/**
 * The first `limit` roots by id (the server's ids sort newest first), then the recently updated
 * other roots, then every child whose parent is kept, that waits on a permission or that was
 * updated recently; sorted by id.
 */
export function trimSessions(sessions: readonly Session[], options: TrimOptions): Session[] {
  const cutoff = (options.now ?? Date.now()) - RECENT_WINDOW_MS
  const live = SortedList.from(sessions.filter(isLive))
  const roots = live.filter((session) => !session.parentID)
  const kept = new Map<string, Session>()
  for (const root of roots.slice(0, Math.max(0, options.limit))) kept.set(root.id, root)
  const rest = roots.filter((root) => !kept.has(root.id))
  for (const root of takeRecentSessions(rest, RECENT_MAX, cutoff)) kept.set(root.id, root)
  for (const child of live) {
    if (!child.parentID) continue
    const waiting = (options.permission?.[child.id]?.length ?? 0) > 0
    if (kept.has(child.parentID) || waiting || updatedAt(child) > cutoff) kept.set(child.id, child)
  }
  return SortedList.from([...kept.values()])
}

/**
 * The estimated number of root sessions: those kept, plus one when the fetch was limited and
 * filled, so that the list offers more.
 */
export function sessionTotal(roots: number, fetchLimit: number | undefined): number {
  return fetchLimit !== undefined && roots >= fetchLimit ? roots + 1 : roots
}

type CacheKey = "message" | "session_diff" | "todo" | "permission" | "question" | "session_status"
const CACHES: CacheKey[] = ["message", "session_diff", "todo", "permission", "question", "session_status"]

/** Forgets a session's messages, parts, diffs, to-dos, requests and status (in `store`, mutably). */
export function cleanupSessionCaches(store: DirectoryStore, sessionID: string): void {
  if (!CACHES.some((key) => store[key][sessionID] !== undefined)) return
  const messages: Message[] = store.message[sessionID] ?? []
  for (const message of messages) delete store.part[message.id]
  for (const key of CACHES) delete store[key][sessionID]
}
