// The request parts of a prompt (text, file mentions, context items with their comments, agent
// mentions, images) and the optimistic user message built from them.

import type { ContextItem, PromptPart } from "../../context/prompt/types"
import type { AgentPartInput, FilePartInput, ModelRef, Part, TextPartInput, UserMessage } from "../../sdk"

export type RequestPart = (TextPartInput | FilePartInput | AgentPartInput) & { id: string }

/** A prompt path made absolute against the session's directory. */
export function absolutePath(directory: string, path: string): string {
  if (path.startsWith("/")) return path
  return `${directory}/${path}`.replace("//", "/")
}

/** A path as the path of a file URL: forward slashes, "/" before a drive, each segment encoded. */
export function encodeFilePath(path: string): string {
  let slashed = path.replaceAll("\\", "/")
  if (/^[A-Za-z]:/.test(slashed)) slashed = `/${slashed}`
  return slashed.split("/").map(encodeURIComponent).join("/")
}

type Selection = { startLine: number; endLine: number } | undefined

const selectionQuery = (selection: Selection) => (selection ? `?start=${selection.startLine}&end=${selection.endLine}` : "")

export function fileUrl(directory: string, path: string, selection: Selection): string {
  return `file://${encodeFilePath(absolutePath(directory, path))}${selectionQuery(selection)}`
}

const lastComponent = (path: string) => path.replace(/[/\\]+$/, "").split(/[/\\]/).pop() ?? path

/** Where a comment sits: the file, one line, or lines from the smaller to the larger number. */
export function commentPlace(selection: Selection): string {
  if (!selection) return "this file"
  const first = Math.min(selection.startLine, selection.endLine)
  const last = Math.max(selection.startLine, selection.endLine)
  return first === last ? `line ${first}` : `lines ${first} through ${last}`
}

export const hasComment = (item: ContextItem) => !!item.comment?.trim()

export function buildRequestParts(input: {
  prompt: readonly PromptPart[]
  context: readonly ContextItem[]
  images: readonly Extract<PromptPart, { type: "image" }>[]
  directory: string
  newPartId: () => string
}): RequestPart[] {
  const { directory, newPartId } = input
  const text = input.prompt.map((part) => (part.type === "image" ? "" : part.content)).join("")
  const parts: RequestPart[] = [{ id: newPartId(), type: "text", text }]
  const urls = new Set<string>()

  for (const part of input.prompt) {
    if (part.type !== "file") continue
    const path = absolutePath(directory, part.path)
    const url = fileUrl(directory, part.path, part.selection)
    urls.add(url)
    parts.push({
      id: newPartId(),
      type: "file",
      mime: "text/plain",
      url,
      filename: lastComponent(part.path),
      source: { type: "file", text: { value: part.content, start: part.start, end: part.end }, path },
    })
  }

  for (const item of input.context) {
    const url = fileUrl(directory, item.path, item.selection)
    const comment = item.comment?.trim()
    if (!comment && urls.has(url)) continue
    if (comment) {
      parts.push({
        id: newPartId(),
        type: "text",
        synthetic: true,
        text: `The user made the following comment regarding ${commentPlace(item.selection)} of ${item.path}: ${comment}`,
      })
    }
    urls.add(url)
    parts.push({ id: newPartId(), type: "file", mime: "text/plain", url, filename: lastComponent(item.path) })
  }

  for (const part of input.prompt) {
    if (part.type !== "agent") continue
    parts.push({ id: newPartId(), type: "agent", name: part.name, source: { value: part.content, start: part.start, end: part.end } })
  }

  for (const image of input.images) {
    parts.push({ id: newPartId(), type: "file", mime: image.mime, url: image.dataUrl, filename: image.filename })
  }
  return parts
}

export function optimisticMessage(input: {
  id: string
  sessionID: string
  agent: string
  model: ModelRef
  now: number
}): UserMessage {
  return {
    id: input.id,
    sessionID: input.sessionID,
    role: "user",
    time: { created: input.now },
    agent: input.agent,
    model: { providerID: input.model.providerID, modelID: input.model.modelID },
  }
}

const pick = <T extends object>(value: T, keys: readonly string[]) =>
  Object.fromEntries(keys.filter((key) => key in value && (value as Record<string, unknown>)[key] !== undefined).map((key) => [key, (value as Record<string, unknown>)[key]]))

const KEPT: Record<RequestPart["type"], readonly string[]> = {
  text: ["id", "type", "text", "synthetic", "ignored", "time", "metadata"],
  file: ["id", "type", "mime", "filename", "url", "source"],
  agent: ["id", "type", "name", "source"],
}

export function optimisticParts(parts: readonly RequestPart[], sessionID: string, messageID: string): Part[] {
  return parts.map((part) => ({ ...pick(part, KEPT[part.type]), sessionID, messageID }) as unknown as Part)
}
