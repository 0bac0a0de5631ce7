// Stepping through the sidebar's sessions, and the session that takes an archived one's place.

/** Marked when a step has asked for the next session's route, for the benchmarks. */
export const NAVIGATED_MARK = "session-switch:navigate"

/**
 * The sessions to prefetch around the shown one: the next and the previous in the list, or the
 * first two when no session of the list is shown (the new-session view).
 */
export function neighboursOf<T extends { id: string }>(list: readonly T[], shown: string | undefined): T[] {
  if (!shown) return list.slice(0, 2)
  const index = list.findIndex((session) => session.id === shown)
  if (index < 0) return []
  return [list[index + 1], list[index - 1]].filter((session): session is T => session !== undefined)
}

/** The index to go to from `current` by `step` (±1), wrapping; -1 for an empty list. */
export function stepIndex(length: number, current: number, step: number): number {
  if (length === 0) return -1
  if (current < 0) return step > 0 ? 0 : length - 1
  return (((current + step) % length) + length) % length
}

/**
 * The index of the next session (by `step`) for which `unseen` holds, at most once around the
 * list; -1 when there is none.
 */
export function unseenIndex(length: number, current: number, step: number, unseen: (index: number) => boolean): number {
  if (length === 0) return -1
  const start = current >= 0 ? current : step > 0 ? -1 : 0
  for (let offset = 1; offset <= length; offset++) {
    const index = (((start + step * offset) % length) + length) % length
    if (unseen(index)) return index
  }
  return -1
}

/** The neighbours to prefetch after stepping to `index`: the one ahead first ("high"). */
export function stepNeighbours(length: number, index: number, step: number): { high?: number; low?: number } {
  if (length === 0 || index < 0) return {}
  const ahead = index + (step > 0 ? 1 : -1)
  const behind = index - (step > 0 ? 1 : -1)
  return {
    high: ahead >= 0 && ahead < length ? ahead : undefined,
    low: behind >= 0 && behind < length ? behind : undefined,
  }
}

interface ArchivableSession {
  id: string
  parentID?: string
  time: { archived?: number }
}

/**
 * The session to show after archiving `id`: the root, unarchived session stored after it (by id),
 * else the one before it; none when there is no such neighbour.
 */
export function archiveNeighbour(sessions: readonly ArchivableSession[], id: string): string | undefined {
  const candidates = sessions.filter((session) => session.id === id || (!session.parentID && !session.time.archived))
  const index = candidates.findIndex((session) => session.id === id)
  if (index < 0) return undefined
  return candidates[index + 1]?.id ?? candidates[index - 1]?.id
}
