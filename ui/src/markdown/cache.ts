// The render cache shared by every Markdown view of the page: parsed, highlighted and sanitised
// HTML by cache key (the caller's key, else the text's hash). An entry holds for the text whose
// hash it keeps. Insertion order is age order; a hit moves the entry to the newest end.

export interface RenderCacheEntry {
  hash: string
  html: string
}

export const RENDER_CACHE_LIMIT = 200

export class RenderCache {
  private readonly entries = new Map<string, RenderCacheEntry>()

  constructor(private readonly limit = RENDER_CACHE_LIMIT) {}

  /** The HTML stored under the key for this hash (touching the entry), or undefined. */
  get(key: string, hash: string): string | undefined {
    const entry = this.entries.get(key)
    if (!entry || entry.hash !== hash) return undefined
    this.entries.delete(key)
    this.entries.set(key, entry)
    return entry.html
  }

  /** Stores or replaces the entry under the key as the newest; drops the oldest beyond the limit. */
  set(key: string, hash: string, html: string): void {
    this.entries.delete(key)
    this.entries.set(key, { hash, html })
    while (this.entries.size > this.limit) this.entries.delete(this.entries.keys().next().value!)
  }

  has(key: string): boolean {
    return this.entries.has(key)
  }

  keys(): string[] {
    return [...this.entries.keys()]
  }

  get size(): number {
    return this.entries.size
  }

  clear(): void {
    this.entries.clear()
  }
}

export const renderCache = new RenderCache()
