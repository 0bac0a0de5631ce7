// Line selections and the prompt's text as the session page hands them to the prompt context
// and the handoff cache.

import type { SelectedLineRange } from "@larkspan/ui/code"

export interface PromptSelection {
  startLine: number
  endLine: number
  startChar: number
  endChar: number
}

/** A prompt selection of whole lines from a line range in either direction. */
export function selectionFromLines(range: Pick<SelectedLineRange, "start" | "end">): PromptSelection {
  return {
    startLine: Math.min(range.start, range.end),
    endLine: Math.max(range.start, range.end),
    startChar: 0,
    endChar: 0,
  }
}

/** The first two selected lines of a loaded text; nothing without text or lines. */
export function previewOfLines(
  content: string | undefined,
  range: { startLine: number; endLine: number },
): string | undefined {
  if (content === undefined) return undefined
  const first = Math.max(1, Math.min(range.startLine, range.endLine))
  const last = Math.max(range.startLine, range.endLine)
  const lines = content.split("\n").slice(first - 1, last)
  if (lines.length === 0) return undefined
  return lines.slice(0, 2).join("\n")
}

/** The prompt as one line of text: mentions and images in brackets, the rest as written. */
/** What the preview reads of a prompt part. */
export type PreviewPart =
  | { type: "text"; content: string }
  | { type: "file"; path: string }
  | { type: "agent"; name: string }
  | { type: "image"; filename: string }

export function promptPreviewText(parts: readonly PreviewPart[]): string {
  return parts
    .map((part) => {
      if (part.type === "file") return `[file:${part.path}]`
      if (part.type === "agent") return `@${part.name}`
      if (part.type === "image") return `[image:${part.filename}]`
      return part.content
    })
    .join("")
    .trim()
}
