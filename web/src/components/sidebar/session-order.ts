// The order and grouping of sessions in the sidebar.

import type { Session } from "../../sdk"
import { workspaceKey } from "../layout/workspace-key"

/** Sessions changed within this many milliseconds keep their creation order. */
export const RECENT_MS = 60_000

const stamp = (session: Session) => session.time.updated ?? session.time.created

/** What the sidebar's order compares of a session at `now`, read once. */
interface OrderKey {
  id: string
  stamp: number
  recent: boolean
}

const orderKey = (session: Session, now: number): OrderKey => {
  const time = stamp(session)
  return { id: session.id, stamp: time, recent: time > now - RECENT_MS }
}

/**
 * Recent sessions first, by id (ids sort by creation, so rows stay put while they change), then
 * the older ones, newest first.
 */
function compareKeys(a: OrderKey, b: OrderKey): number {
  if (a.recent && b.recent) return a.id < b.id ? -1 : a.id > b.id ? 1 : 0
  if (a.recent !== b.recent) return a.recent ? -1 : 1
  return b.stamp - a.stamp
}

/** The sidebar's comparison at `now`. */
export function sortSessions(now: number) {
  return (a: Session, b: Session): number => compareKeys(orderKey(a, now), orderKey(b, now))
}

/**
 * The store's own root sessions (same workspace, no parent, not archived) in sidebar order. Each
 * session is read once and the sort compares plain keys: the list comes from a reactive store,
 * where every read of a field costs a tracked lookup, and a comparison sort reads each session's
 * fields about log2(n) times.
 */
export function sortedRootSessions(store: { path: { directory: string }; session: readonly Session[] }, now: number): Session[] {
  const own = workspaceKey(store.path.directory)
  const keyed: Array<{ session: Session; key: OrderKey }> = []
  for (const session of store.session) {
    if (session.parentID || session.time.archived) continue
    const directory = session.directory
    if (directory !== undefined && own && directory !== store.path.directory && workspaceKey(directory) !== own) continue
    keyed.push({ session, key: orderKey(session, now) })
  }
  keyed.sort((a, b) => compareKeys(a.key, b.key))
  return keyed.map((item) => item.session)
}

/** Parent id to the ids of its children. */
export function childMapByParent(sessions: readonly Session[]): Map<string, string[]> {
  const map = new Map<string, string[]>()
  for (const session of sessions) {
    if (!session.parentID) continue
    const list = map.get(session.parentID)
    if (list) list.push(session.id)
    else map.set(session.parentID, [session.id])
  }
  return map
}

const BUILT_IN_AGENTS = ["ask", "build", "docs", "plan"]

/** The colour of an agent's status mark: its own, else the built-in agent's token, else none. */
export function agentColor(name: string | undefined, color?: string): string | undefined {
  if (color) return color
  if (!name) return undefined
  const known = BUILT_IN_AGENTS.includes(name) ? name : BUILT_IN_AGENTS.find((agent) => agent === name.toLowerCase())
  return known ? `var(--icon-agent-${known}-base)` : undefined
}
