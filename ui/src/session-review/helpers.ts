// What the review derives from a file diff: MIME types, image sources as data URLs (only ever
// given to an image element, never placed inline), the change badge, the selection label and
// the comment preview.

import type { SelectedLineRange } from "../code/types"
import { checksum } from "../text/checksum"

export type DiffSide = string | { content?: unknown; encoding?: unknown; mimeType?: unknown } | null | undefined

export interface ReviewDiff {
  file: string
  before: DiffSide
  after: DiffSide
  additions: number
  deletions: number
  status?: string
  preloaded?: unknown
}

const IMAGE_EXTENSIONS = new Set(["png", "jpg", "jpeg", "gif", "webp", "avif", "bmp", "ico", "tif", "tiff", "heic"])
const AUDIO_EXTENSIONS = new Set(["mp3", "wav", "ogg", "m4a", "aac", "flac", "opus"])
const MIME_ALIASES: Record<string, string> = { "audio/x-aac": "audio/aac", "audio/x-m4a": "audio/mp4" }

/** The type before any parameters, trimmed and lower-cased, with two audio aliases mended. */
export function normalizeMimeType(type: string | undefined | null): string | undefined {
  if (typeof type !== "string") return undefined
  const base = type.split(";", 1)[0]!.trim().toLowerCase()
  if (!base) return undefined
  return MIME_ALIASES[base] ?? base
}

/** The text after the last dot, lower-cased; none without a dot. */
export function getExtension(path: string): string | undefined {
  const name = path.slice(path.lastIndexOf("/") + 1)
  const dot = name.lastIndexOf(".")
  return dot === -1 ? undefined : name.slice(dot + 1).toLowerCase()
}

export const isImageFile = (path: string) => IMAGE_EXTENSIONS.has(getExtension(path) ?? "")
export const isAudioFile = (path: string) => AUDIO_EXTENSIONS.has(getExtension(path) ?? "")

// The sources built here are only ever given to an image element's `src`, where an SVG document
// cannot run script; nothing here is placed in the page as markup.
const isPictureType = (type: string | undefined): type is string =>
  !!type && (type.startsWith("image/") || type.startsWith("audio/"))

/** A base64 image or audio content as a data URL; none for anything else. */
export function dataUrl(content: { content?: unknown; encoding?: unknown; mimeType?: unknown } | null | undefined) {
  if (!content || typeof content.content !== "string" || content.encoding !== "base64") return undefined
  const type = normalizeMimeType(typeof content.mimeType === "string" ? content.mimeType : undefined)
  if (!isPictureType(type)) return undefined
  return `data:${type};base64,${content.content}`
}

const DATA_URL_ALIASES: Array<[string, string]> = [
  ["data:audio/x-aac;", "data:audio/aac;"],
  ["data:audio/x-m4a;", "data:audio/mp4;"],
]

/** A diff side's picture source: an image or audio data URL as it is, or built from base64 content. */
export function dataUrlFromValue(value: unknown): string | undefined {
  if (typeof value === "string") {
    const lower = value.slice(0, 32).toLowerCase()
    if (lower.startsWith("data:image/")) return value
    for (const [from, to] of DATA_URL_ALIASES) if (lower.startsWith(from)) return to + value.slice(from.length)
    if (lower.startsWith("data:audio/")) return value
    return undefined
  }
  if (value && typeof value === "object") return dataUrl(value as { content?: unknown })
  return undefined
}

/** The element id of a file's item in the review. */
export function diffId(path: string): string | undefined {
  if (!path) return undefined
  return `session-review-diff-${checksum(path)}`
}

const textOf = (side: DiffSide) => (typeof side === "string" ? side : "")

export type ChangeBadge = "added" | "removed" | "modified" | "counter"

export function changeBadge(diff: ReviewDiff): ChangeBadge {
  const before = textOf(diff.before)
  const after = textOf(diff.after)
  if (diff.status === "added" || (before === "" && after !== "")) return "added"
  if (diff.status === "deleted" || (after === "" && before !== "")) return "removed"
  if (isImageFile(diff.file)) return "modified"
  return "counter"
}

/** The directory part (up to and including the last "/") and the file name. */
export function splitReviewPath(path: string): { directory: string; name: string } {
  const slash = path.lastIndexOf("/")
  return slash === -1 ? { directory: "", name: path } : { directory: path.slice(0, slash + 1), name: path.slice(slash + 1) }
}

/** "line 8", or "lines 8-12" with the smaller number first (fixed English). */
export function selectionLabel(range: { start: number; end: number }): string {
  const low = Math.min(range.start, range.end)
  const high = Math.max(range.start, range.end)
  return low === high ? `line ${low}` : `lines ${low}-${high}`
}

/** The first two lines of the range, from the version on the range's end side. */
export function commentPreview(diff: Pick<ReviewDiff, "before" | "after">, range: SelectedLineRange): string | undefined {
  const side = range.endSide ?? range.side
  const text = side === "deletions" ? textOf(diff.before) : textOf(diff.after)
  if (!text) return undefined
  const low = Math.max(1, Math.min(range.start, range.end))
  const high = Math.max(range.start, range.end)
  const lines = text.split("\n").slice(low - 1, high)
  if (lines.length === 0) return undefined
  return lines.slice(0, 2).join("\n")
}

/** The expanded list a review starts with when it keeps the list itself. */
export const initialOpen = (diffs: readonly { file: string }[]) => (diffs.length > 10 ? [] : diffs.map((diff) => diff.file))

const lineCount = (text: string) => {
  if (text === "") return 0
  let lines = text.endsWith("\n") ? 0 : 1
  for (let at = text.indexOf("\n"); at !== -1; at = text.indexOf("\n", at + 1)) lines++
  return lines
}

/** Context rows expected per changed line (changes close together share theirs). */
const CONTEXT_PER_CHANGE = 2

/**
 * The rows a file's unified diff is expected to draw, before it has: its changed lines with some
 * context around them, never more than the whole new version and the deleted lines together.
 */
export function estimatedDiffRows(diff: ReviewDiff): number {
  const changed = Math.max(0, diff.additions) + Math.max(0, diff.deletions)
  const whole = lineCount(textOf(diff.after)) + Math.max(0, diff.deletions)
  return Math.min(whole, changed * (1 + CONTEXT_PER_CHANGE) + 6)
}
