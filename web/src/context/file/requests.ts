// In-flight requests per key where the newest wins: a forced request replaces the record of an
// older one, whose answer is then dropped, and each request clears only its own record.

export interface LatestRequests {
  /** The promise in flight for the key, if any. */
  pending(key: string): Promise<void> | undefined
  /** Starts a request; `current` tells it, when its answer comes, whether it is still the newest. */
  start(key: string, run: (current: () => boolean) => Promise<void>): Promise<void>
  /** Forgets everything in flight: every answer still to come is dropped. */
  clear(): void
}

export function createLatestRequests(): LatestRequests {
  const inflight = new Map<string, { token: object; promise: Promise<void> }>()
  return {
    pending: (key) => inflight.get(key)?.promise,
    start(key, run) {
      const entry = { token: {}, promise: Promise.resolve() }
      const current = () => inflight.get(key)?.token === entry.token
      inflight.set(key, entry)
      entry.promise = run(current).finally(() => {
        if (current()) inflight.delete(key)
      })
      return entry.promise
    },
    clear: () => inflight.clear(),
  }
}
