// A bounded cache of per-session objects, each made in its own reactive scope, which is disposed
// when the object is dropped (least recently used first) or the cache is disposed.

import { createRoot } from "solid-js"

export const WORKSPACE_MARKER = "$workspace"

/** The cache key of a route's session: the encoded directory and the session id (or the workspace marker). */
export function sessionCacheKey(dir: string, sessionID: string | undefined): string {
  return `${dir}\n${sessionID ?? WORKSPACE_MARKER}`
}

export interface ScopedCache<T> {
  get(key: string, make: () => T): T
  readonly size: number
  dispose(): void
}

export function createScopedCache<T>(limit: number): ScopedCache<T> {
  const entries = new Map<string, { value: T; dispose: () => void }>()
  return {
    get(key, make) {
      const found = entries.get(key)
      if (found) {
        entries.delete(key)
        entries.set(key, found)
        return found.value
      }
      const entry = createRoot((dispose) => ({ value: make(), dispose }))
      entries.set(key, entry)
      while (entries.size > limit) {
        const [oldest, dropped] = entries.entries().next().value as [string, { dispose: () => void }]
        entries.delete(oldest)
        dropped.dispose()
      }
      return entry.value
    },
    get size() {
      return entries.size
    },
    dispose() {
      for (const entry of entries.values()) entry.dispose()
      entries.clear()
    },
  }
}
