// Where the page goes when a session leaves the list, and which sessions leave with it.

import type { Session } from "../../sdk"

/** The entry after the session in the list, else the one before it. */
function around(list: readonly Session[], id: string): Session | undefined {
  const index = list.findIndex((session) => session.id === id)
  if (index === -1) return undefined
  return list[index + 1] ?? list[index - 1]
}

const isOpenRoot = (session: Session) => !session.parentID && !session.time?.archived

/**
 * The session to show instead of one that is archived or deleted: the next or else the previous
 * root session that is not archived, so the page never lands in an archived or a sub-agent session.
 */
export function neighbourOf(list: readonly Session[], id: string): Session | undefined {
  return around(
    list.filter((session) => session.id === id || isOpenRoot(session)),
    id,
  )
}

/** The ids of the session and of every session whose parent chain leads to it. */
export function withDescendants(list: readonly Session[], id: string): Set<string> {
  const gone = new Set([id])
  let grew = true
  while (grew) {
    grew = false
    for (const session of list) {
      if (session.parentID && gone.has(session.parentID) && !gone.has(session.id)) {
        gone.add(session.id)
        grew = true
      }
    }
  }
  return gone
}

/**
 * Where the page goes when the open session leaves: its parent, else the neighbour, else the
 * new-session page (no id).
 */
export function landingAfterRemoval(list: readonly Session[], session: Session): string | undefined {
  return session.parentID ?? neighbourOf(list, session.id)?.id
}

/** The text of a failed request: the server's message, an error's message, else the fallback. */
export function errorText(error: unknown, fallback: string): string {
  if (error && typeof error === "object") {
    const data = (error as { data?: { message?: unknown } }).data
    if (data && typeof data.message === "string" && data.message) return data.message
  }
  const message = error && typeof error === "object" ? (error as { message?: unknown }).message : undefined
  if (typeof message === "string" && message) return message
  return fallback
}
