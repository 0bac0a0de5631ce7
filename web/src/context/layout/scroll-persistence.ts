// A cache of scroll positions per session key in front of the persisted record: positions are
// answered from the cache at once and reach the record at most once per `debounceMs` per key.

import type { ScrollPosition } from "./record"

export type ScrollPositions = Record<string, ScrollPosition>

export interface ScrollPersistenceOptions {
  debounceMs?: number
  /** The stored positions of a key. */
  getSnapshot(key: string): ScrollPositions | undefined
  onFlush(key: string, positions: ScrollPositions): void
}

export const DEFAULT_SCROLL_DEBOUNCE = 200

export function createScrollPersistence(options: ScrollPersistenceOptions) {
  const debounceMs = options.debounceMs ?? DEFAULT_SCROLL_DEBOUNCE
  const cache = new Map<string, ScrollPositions>()
  const dirty = new Set<string>()
  const timers = new Map<string, ReturnType<typeof setTimeout>>()

  function seed(key: string) {
    if (cache.has(key)) return
    const entry: ScrollPositions = {}
    for (const [pane, position] of Object.entries(options.getSnapshot(key) ?? {})) {
      if (position) entry[pane] = { x: position.x, y: position.y }
    }
    cache.set(key, entry)
  }

  function scroll(key: string, pane: string): ScrollPosition | undefined {
    seed(key)
    return cache.get(key)![pane] ?? options.getSnapshot(key)?.[pane]
  }

  function clearTimer(key: string) {
    const timer = timers.get(key)
    if (timer === undefined) return
    clearTimeout(timer)
    timers.delete(key)
  }

  function flush(key: string) {
    clearTimer(key)
    if (!dirty.delete(key)) return
    options.onFlush(key, { ...cache.get(key) })
  }

  function setScroll(key: string, pane: string, position: ScrollPosition) {
    seed(key)
    const entry = cache.get(key)!
    const current = entry[pane]
    if (current && current.x === position.x && current.y === position.y) return
    entry[pane] = { x: position.x, y: position.y }
    dirty.add(key)
    clearTimer(key)
    timers.set(
      key,
      setTimeout(() => flush(key), debounceMs),
    )
  }

  function flushAll() {
    for (const key of [...dirty]) flush(key)
  }

  function drop(keys: Iterable<string>) {
    for (const key of keys) {
      clearTimer(key)
      dirty.delete(key)
      cache.delete(key)
    }
  }

  /** Stops every timer; positions not yet flushed are lost. */
  function dispose() {
    drop([...timers.keys()])
  }

  return { cache, seed, scroll, setScroll, flush, flushAll, drop, dispose }
}

export type ScrollPersistence = ReturnType<typeof createScrollPersistence>
