// The release feed's parsers and the choice of highlights between two versions. Every field is
// optional and wrong shapes are skipped, never thrown.

export interface HighlightMedia {
  type: "image" | "video"
  src: string
  alt: string
}

export interface Highlight {
  title: string
  description: string
  media?: HighlightMedia
}

export interface Release {
  tag?: string
  highlights: Highlight[]
}

/** At most this many highlights are shown after one update. */
export const HIGHLIGHT_LIMIT = 5

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value)
}

/** A non-empty text without surrounding blanks, or a number's decimal text. */
export function getText(value: unknown): string | undefined {
  if (typeof value === "number" && Number.isFinite(value)) return String(value)
  if (typeof value !== "string") return undefined
  const trimmed = value.trim()
  return trimmed === "" ? undefined : trimmed
}

/** Trimmed, without a leading "v" or "V"; none for the empty text. */
export function normalizeVersion(text: string | undefined): string | undefined {
  if (text === undefined) return undefined
  const trimmed = text.trim().replace(/^[vV]/, "")
  return trimmed === "" ? undefined : trimmed
}

/** Media shown from http(s) only: any other address would reach into the application itself. */
function webAddress(src: string): string | undefined {
  try {
    const url = new URL(src)
    return url.protocol === "http:" || url.protocol === "https:" ? url.href : undefined
  } catch {
    return undefined
  }
}

export function parseMedia(value: unknown, alt: string): HighlightMedia | undefined {
  if (!isRecord(value)) return undefined
  const type = getText(value.type)?.toLowerCase()
  if (type !== "image" && type !== "video") return undefined
  const raw = getText(value.src) ?? getText(value.url)
  const src = raw === undefined ? undefined : webAddress(raw)
  if (!src) return undefined
  return { type, src, alt }
}

export function parseHighlight(value: unknown): Highlight | undefined {
  if (!isRecord(value)) return undefined
  const title = getText(value.title)
  const description = getText(value.description) ?? getText(value.shortDescription)
  if (!title || !description) return undefined
  const media = parseMedia(value.media, title)
  return media ? { title, description, media } : { title, description }
}

export function parseRelease(value: unknown): Release | undefined {
  if (!isRecord(value)) return undefined
  const tag = getText(value.tag) ?? getText(value.tag_name) ?? getText(value.name)
  const highlights: Highlight[] = []
  if (Array.isArray(value.highlights)) {
    for (const group of value.highlights) {
      if (!isRecord(group)) continue
      const source = getText(group.source)
      if (!source || !source.toLowerCase().includes("desktop")) continue
      const entries = Array.isArray(group.items) ? group.items : [group]
      for (const entry of entries) {
        const highlight = parseHighlight(entry)
        if (highlight) highlights.push(highlight)
      }
    }
  }
  return { tag, highlights }
}

export function parseChangelog(json: unknown): Release[] | undefined {
  const list = Array.isArray(json) ? json : isRecord(json) && Array.isArray(json.releases) ? json.releases : undefined
  if (!list) return undefined
  return list.flatMap((entry) => parseRelease(entry) ?? [])
}

const sameHighlight = (a: Highlight, b: Highlight) =>
  a.title === b.title && a.description === b.description && a.media?.type === b.media?.type && a.media?.src === b.media?.src

/**
 * The highlights of the releases after `previous` up to and including `current`, newest first,
 * without repeats, at most five. The feed lists the newest release first; a missing current
 * version starts at the newest release, a missing previous one runs to the oldest.
 */
export function sliceHighlights(releases: readonly Release[], current: string, previous: string): Highlight[] {
  const to = normalizeVersion(current)
  const from = normalizeVersion(previous)
  const found = releases.findIndex((release) => normalizeVersion(release.tag) === to)
  const start = found < 0 ? 0 : found
  const stop = releases.findIndex((release, index) => index >= start && normalizeVersion(release.tag) === from)
  const end = stop < 0 ? releases.length : stop
  const result: Highlight[] = []
  for (const release of releases.slice(start, end)) {
    for (const highlight of release.highlights) {
      if (result.some((seen) => sameHighlight(seen, highlight))) continue
      result.push(highlight)
      if (result.length === HIGHLIGHT_LIMIT) return result
    }
  }
  return result
}
