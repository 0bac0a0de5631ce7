// An editable prompt rebuilt from a sent user message: its typed text with the file and agent
// mentions put back as pills, and its images as attachments.

import { emptyPrompt, type FileSelection, type ImageAttachmentPart, type Prompt, withOffsets } from "../../context/prompt/types"
import type { Part } from "../../sdk"

type Mention =
  | { type: "file"; value: string; start: number; end: number; path: string; selection?: FileSelection }
  | { type: "agent"; value: string; start: number; end: number; name: string }

export function relativeTo(directory: string | undefined, path: string): string {
  if (!directory) return path
  if (directory.endsWith("/")) return path.startsWith(directory) ? path.slice(directory.length) : path
  if (!path.startsWith(directory)) return path
  const rest = path.slice(directory.length)
  return rest.startsWith("/") ? rest.slice(1) : rest
}

function selectionFromUrl(url: string): FileSelection | undefined {
  const query = url.indexOf("?")
  if (query < 0) return undefined
  const params = new URLSearchParams(url.slice(query + 1))
  const start = params.get("start")
  const end = params.get("end")
  if (start === null || end === null) return undefined
  const startLine = Number(start)
  const endLine = Number(end)
  if (!Number.isFinite(startLine) || !Number.isFinite(endLine)) return undefined
  return { startLine, endLine, startChar: 0, endChar: 0 }
}

export function extractPromptFromParts(
  parts: readonly Part[],
  options: { directory?: string; attachmentName?: string } = {},
): Prompt {
  let text = ""
  for (const part of parts) {
    if (part.type === "text" && !part.synthetic && !part.ignored && part.text.length > text.length) text = part.text
  }

  const mentions: Mention[] = []
  const images: ImageAttachmentPart[] = []
  for (const part of parts) {
    if (part.type === "file") {
      const source = part.source
      if (source && source.type === "file" && source.text) {
        const value = source.text.value
        const path = relativeTo(options.directory, value.startsWith("@") ? value.slice(1) : source.path)
        mentions.push({ type: "file", value, start: source.text.start, end: source.text.end, path, selection: selectionFromUrl(part.url) })
      } else if (!source && part.url.startsWith("data:")) {
        images.push({
          type: "image",
          id: part.id,
          filename: part.filename || options.attachmentName || "attachment",
          mime: part.mime,
          dataUrl: part.url,
        })
      }
    } else if (part.type === "agent" && part.source) {
      mentions.push({ type: "agent", value: part.source.value, start: part.source.start, end: part.source.end, name: part.name })
    }
  }
  mentions.sort((a, b) => a.start - b.start || a.end - b.end)

  const result: Prompt = []
  let position = 0
  const pushText = (content: string) => {
    if (content) result.push({ type: "text", content, start: 0, end: 0 })
  }
  for (const mention of mentions) {
    if (mention.start < 0 || mention.end < mention.start || !mention.value) continue
    let start = mention.start
    const inPlace = mention.end <= text.length && start >= position && text.slice(start, mention.end) === mention.value
    if (!inPlace) {
      start = text.indexOf(mention.value, position)
      if (start < 0) continue
    }
    pushText(text.slice(position, start))
    if (mention.type === "file") {
      result.push({ type: "file", path: mention.path, content: mention.value, start: 0, end: 0, ...(mention.selection ? { selection: mention.selection } : {}) })
    } else {
      result.push({ type: "agent", name: mention.name, content: mention.value, start: 0, end: 0 })
    }
    position = start + mention.value.length
  }
  pushText(text.slice(position))
  const content = result.length > 0 ? withOffsets(result) : emptyPrompt()
  return [...content, ...images]
}
