// The bounded record of which file contents are held in memory: least recently shown first, with a
// running total of their approximate size. Evicting a path is the caller's job (`onEvict`).

import type { FileContent } from "../../sdk"

export const MAX_CACHED_FILES = 40
export const MAX_CACHED_BYTES = 20 * 1024 * 1024

/** Two bytes per character of the text, the diff and every patch line. */
export function approxBytes(content: Pick<FileContent, "content" | "diff" | "patch"> | undefined): number {
  if (!content) return 0
  let chars = (content.content?.length ?? 0) + (content.diff?.length ?? 0)
  for (const hunk of content.patch?.hunks ?? []) for (const line of hunk.lines ?? []) chars += line.length
  return chars * 2
}

export interface ContentCacheOptions {
  maxFiles?: number
  maxBytes?: number
  onEvict: (path: string) => void
}

export interface ContentCache {
  /** Records a size: the path becomes the newest. */
  record(path: string, bytes: number): void
  /** Moves a recorded path to the newest place. */
  touch(path: string): void
  has(path: string): boolean
  clear(): void
  readonly total: number
  readonly size: number
  /** Trims to the limits; the kept paths are never evicted. */
  evictContentLru(keep?: ReadonlySet<string>): void
}

export function createContentCache(options: ContentCacheOptions): ContentCache {
  const maxFiles = options.maxFiles ?? MAX_CACHED_FILES
  const maxBytes = options.maxBytes ?? MAX_CACHED_BYTES
  // A Map iterates in insertion order: the first key is the least recently used.
  const sizes = new Map<string, number>()
  let total = 0

  const remove = (path: string) => {
    const old = sizes.get(path)
    if (old === undefined) return
    total -= old
    sizes.delete(path)
  }

  const touch = (path: string) => {
    const bytes = sizes.get(path)
    if (bytes === undefined) return
    sizes.delete(path)
    sizes.set(path, bytes)
  }

  return {
    record(path, bytes) {
      remove(path)
      sizes.set(path, bytes)
      total += bytes
    },
    touch,
    has: (path) => sizes.has(path),
    clear() {
      sizes.clear()
      total = 0
    },
    get total() {
      return total
    },
    get size() {
      return sizes.size
    },
    evictContentLru(keep = new Set()) {
      while (sizes.size > maxFiles || total > maxBytes) {
        const oldest = sizes.keys().next().value as string
        if (keep.has(oldest)) {
          touch(oldest)
          // Only kept paths are left: they may stay over the limit.
          const keptCount = [...sizes.keys()].filter((path) => keep.has(path)).length
          if (sizes.size <= keptCount) return
          continue
        }
        remove(oldest)
        options.onEvict(oldest)
      }
    },
  }
}
