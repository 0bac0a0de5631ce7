// The user's prompt with its file and agent mentions marked, from the character ranges that the
// prompt's parts record.

import type { Part } from "../../sdk"
import { isAttachment } from "../timeline/conversation"

export type MentionKind = "file" | "agent"

export interface MentionRange {
  start: number
  end: number
  kind: MentionKind
}

export interface TextSegment {
  text: string
  kind?: MentionKind
}

/** The mention ranges of a user message's parts: non-attachment files with a text source, and agents. */
export function mentionRanges(parts: readonly Part[]): MentionRange[] {
  const ranges: MentionRange[] = []
  for (const part of parts) {
    if (part.type === "file") {
      const text = part.source?.text
      if (text && !isAttachment(part)) ranges.push({ start: text.start, end: text.end, kind: "file" })
    } else if (part.type === "agent" && part.source) {
      ranges.push({ start: part.source.start, end: part.source.end, kind: "agent" })
    }
  }
  return ranges
}

/**
 * Splits `text` into plain and marked segments. Ranges are taken by start; one that starts before
 * the previous one ends is dropped, so overlapping mentions never repeat text. Offsets past the
 * text are clamped to it, and empty or reversed ranges mark nothing.
 */
export function highlightSegments(text: string, ranges: readonly MentionRange[]): TextSegment[] {
  const sorted = [...ranges].sort((a, b) => a.start - b.start)
  const segments: TextSegment[] = []
  let cursor = 0
  for (const range of sorted) {
    const start = Math.max(0, Math.min(range.start, text.length))
    const end = Math.max(0, Math.min(range.end, text.length))
    if (start < cursor || end <= start) continue
    if (start > cursor) segments.push({ text: text.slice(cursor, start) })
    segments.push({ text: text.slice(start, end), kind: range.kind })
    cursor = end
  }
  if (cursor < text.length) segments.push({ text: text.slice(cursor) })
  return segments
}
