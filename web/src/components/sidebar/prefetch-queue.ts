// The bounded queue of message prefetches: per directory one load at a time, at most six waiting
// and ten remembered, so that hovering down a long list never floods the server.

export const PREFETCH_MESSAGE_LIMIT = 200
export const PREFETCH_MAX_WAITING = 6
export const PREFETCH_REMEMBERED = 10

export type PrefetchPriority = "high" | "low"

interface DirectoryQueue {
  inflight: Set<string>
  pending: string[]
  running: number
  recent: string[]
}

export interface PrefetchQueueOptions {
  /** Loads a session's messages; its outcome does not matter. */
  load(directory: string, sessionID: string, generation: number): Promise<void>
  /** True when the directory's store already holds the session's messages. */
  loaded(directory: string, sessionID: string): boolean
}

export function createPrefetchQueue(options: PrefetchQueueOptions) {
  let generation = 0
  const queues = new Map<string, DirectoryQueue>()

  const queueOf = (directory: string) => {
    let queue = queues.get(directory)
    if (!queue) {
      queue = { inflight: new Set(), pending: [], running: 0, recent: [] }
      queues.set(directory, queue)
    }
    return queue
  }

  function pump(directory: string) {
    const queue = queueOf(directory)
    if (queue.running > 0) return
    const next = queue.pending.shift()
    if (next === undefined) return
    queue.running++
    queue.inflight.add(next)
    const started = generation
    void options
      .load(directory, next, started)
      .catch(() => undefined)
      .finally(() => {
        queue.running--
        queue.inflight.delete(next)
        pump(directory)
      })
  }

  return {
    generation: () => generation,
    /** Queues a session's messages; answers whether it was queued. */
    prefetch(directory: string | undefined, sessionID: string, priority: PrefetchPriority = "low"): boolean {
      if (!directory) return false
      if (options.loaded(directory, sessionID)) return false
      const queue = queueOf(directory)
      if (queue.inflight.has(sessionID) || queue.pending.includes(sessionID)) return false
      const remembered = queue.recent.includes(sessionID)
      if (!remembered && queue.recent.length >= PREFETCH_REMEMBERED && priority === "low") return false
      queue.recent = [...queue.recent.filter((id) => id !== sessionID), sessionID].slice(-PREFETCH_REMEMBERED)
      if (priority === "high") queue.pending.unshift(sessionID)
      else queue.pending.push(sessionID)
      if (queue.pending.length > PREFETCH_MAX_WAITING) queue.pending.length = PREFETCH_MAX_WAITING
      pump(directory)
      return true
    },
    /** A new directory or server: answers in flight are dropped, waiting lists emptied. */
    reset() {
      generation++
      for (const queue of queues.values()) queue.pending = []
    },
    waiting: (directory: string): readonly string[] => queues.get(directory)?.pending ?? [],
    inflight: (directory: string): ReadonlySet<string> => queues.get(directory)?.inflight ?? new Set(),
  }
}

export type PrefetchQueue = ReturnType<typeof createPrefetchQueue>

interface Identified {
  id: string
}

/** The union of stored and received items (received ones win), sorted by id. */
export function mergeById<T extends Identified>(stored: readonly T[], received: readonly T[]): T[] {
  const byId = new Map<string, T>()
  for (const item of stored) byId.set(item.id, item)
  for (const item of received) byId.set(item.id, item)
  return [...byId.values()].sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0))
}
