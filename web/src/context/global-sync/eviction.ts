// How many directory stores are kept that nothing on screen holds: at most 30, and none idle for
// 20 minutes. Pinned stores (held by what is shown, such as every open project's entry in the
// project list) are never disposed and do not count: with 30 projects open, counting them made
// every other store go the moment it was let go, so that a project's workspaces loaded all their
// sessions again each time the person came back to it.

export const MAX_DIRECTORY_STORES = 30
export const DIRECTORY_IDLE_MS = 20 * 60 * 1000

export interface EvictionInput {
  /** Directory to the time it was last used. */
  lastAccess: ReadonlyMap<string, number>
  isPinned(directory: string): boolean
  now: number
  max?: number
  idleMs?: number
}

/** The directories to dispose, least recently used first. */
export function pickDirectoriesToEvict(input: EvictionInput): string[] {
  const max = input.max ?? MAX_DIRECTORY_STORES
  const idleMs = input.idleMs ?? DIRECTORY_IDLE_MS
  const candidates = [...input.lastAccess]
    .filter(([directory]) => !input.isPinned(directory))
    .sort((a, b) => a[1] - b[1])
  let excess = Math.max(0, candidates.length - max)
  const evicted: string[] = []
  for (const [directory, at] of candidates) {
    const idle = input.now - at >= idleMs
    if (excess > 0) {
      evicted.push(directory)
      excess--
    } else if (idle) {
      evicted.push(directory)
    }
  }
  return evicted
}

export interface DisposeState {
  exists: boolean
  pinned: boolean
  bootstrapping: boolean
  loadingSessions: boolean
}

export function canDisposeDirectory(state: DisposeState): boolean {
  return state.exists && !state.pinned && !state.bootstrapping && !state.loadingSessions
}
