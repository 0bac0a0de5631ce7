// The prompt as stored: an ordered list of parts (text, file and agent mentions with their
// offsets in the whole text, then image attachments) and the context items that travel with it.

import { checksum } from "@larkspan/ui/text"

export interface FileSelection {
  startLine: number
  endLine: number
  startChar: number
  endChar: number
}

export interface TextPart {
  type: "text"
  content: string
  start: number
  end: number
}

export interface FileAttachmentPart {
  type: "file"
  /** Relative to the project; a directory ends in "/". */
  path: string
  content: string
  start: number
  end: number
  selection?: FileSelection
}

export interface AgentPart {
  type: "agent"
  name: string
  content: string
  start: number
  end: number
}

export interface ImageAttachmentPart {
  type: "image"
  id: string
  filename: string
  mime: string
  dataUrl: string
}

export type ContentPart = TextPart | FileAttachmentPart | AgentPart
export type PromptPart = ContentPart | ImageAttachmentPart
export type Prompt = PromptPart[]

export interface ContextItem {
  type: "file"
  path: string
  selection?: FileSelection
  comment?: string
  commentID?: string
  commentOrigin?: "review" | "file"
  preview?: string
}

export type KeyedContextItem = ContextItem & { key: string }

export const DEFAULT_PROMPT: readonly PromptPart[] = Object.freeze([
  Object.freeze({ type: "text", content: "", start: 0, end: 0 }) as TextPart,
])

export const emptyPrompt = (): Prompt => [{ type: "text", content: "", start: 0, end: 0 }]

export const isContentPart = (part: PromptPart): part is ContentPart => part.type !== "image"
export const isImagePart = (part: PromptPart): part is ImageAttachmentPart => part.type === "image"

/** The whole prompt text: every content joined (images have none). */
export function promptText(prompt: readonly PromptPart[]): string {
  let text = ""
  for (const part of prompt) if (part.type !== "image") text += part.content
  return text
}

export function promptLength(prompt: readonly PromptPart[]): number {
  let length = 0
  for (const part of prompt) if (part.type !== "image") length += part.content.length
  return length
}

function sameSelection(a: FileSelection | undefined, b: FileSelection | undefined): boolean {
  if (!a || !b) return !a && !b
  return a.startLine === b.startLine && a.endLine === b.endLine && a.startChar === b.startChar && a.endChar === b.endChar
}

export function isPartEqual(a: PromptPart, b: PromptPart): boolean {
  if (a.type !== b.type) return false
  switch (a.type) {
    case "text":
      return a.content === (b as TextPart).content
    case "file":
      return a.path === (b as FileAttachmentPart).path && sameSelection(a.selection, (b as FileAttachmentPart).selection)
    case "agent":
      return a.name === (b as AgentPart).name
    case "image":
      return a.id === (b as ImageAttachmentPart).id
  }
}

export function isPromptEqual(a: readonly PromptPart[], b: readonly PromptPart[]): boolean {
  if (a.length !== b.length) return false
  for (let index = 0; index < a.length; index++) if (!isPartEqual(a[index]!, b[index]!)) return false
  return true
}

/** A deep copy that shares nothing with the input (file selections copied too). */
export function clonePrompt(prompt: readonly PromptPart[]): Prompt {
  return prompt.map((part) =>
    part.type === "file" && part.selection ? { ...part, selection: { ...part.selection } } : { ...part },
  )
}

export function keyForItem(item: { type: string; path?: string; selection?: FileSelection; comment?: string; commentID?: string }): string {
  if (item.type !== "file") return item.type
  const base = `file:${item.path}:${item.selection?.startLine}:${item.selection?.endLine}`
  if (item.commentID) return `${base}:c=${item.commentID}`
  const comment = item.comment?.trim()
  if (comment) return `${base}:c=${(checksum(comment) ?? "").slice(0, 8)}`
  return base
}

/** Lays offsets anew over the content parts, in order; images keep their place at the end. */
export function withOffsets(parts: readonly PromptPart[]): Prompt {
  let position = 0
  const content: Prompt = []
  const images: Prompt = []
  for (const part of parts) {
    if (part.type === "image") {
      images.push(part)
      continue
    }
    const end = position + part.content.length
    content.push({ ...part, start: position, end })
    position = end
  }
  return [...(content.length > 0 ? content : emptyPrompt()), ...images]
}

/** Whether two parts are the same in every field (a file's selection compared by value). */
function sameFields(a: PromptPart, b: PromptPart): boolean {
  const left = a as unknown as Record<string, unknown>
  const right = b as unknown as Record<string, unknown>
  const keys = Object.keys(left)
  if (keys.length !== Object.keys(right).length) return false
  return keys.every((key) =>
    key === "selection"
      ? sameSelection(left[key] as FileSelection | undefined, right[key] as FileSelection | undefined)
      : left[key] === right[key],
  )
}

/**
 * `next` with each part that `previous` already holds unchanged (offsets included; an image found
 * by its id) taken from `previous`: what renders a part keeps it across an edit elsewhere in the
 * prompt. Always a new list, so that every change of the stored prompt is still announced.
 */
export function shareParts(previous: readonly PromptPart[] | undefined, next: Prompt): Prompt {
  if (!previous) return next
  const images = new Map<string, PromptPart>()
  for (const part of previous) if (part.type === "image") images.set(part.id, part)
  return next.map((part, index) => {
    const candidate = part.type === "image" ? images.get(part.id) : previous[index]
    return candidate && sameFields(candidate, part) ? candidate : part
  })
}
