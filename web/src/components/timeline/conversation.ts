// The conversation as the timeline reads it: turns, their status line and error texts. Pure
// functions over the directory store's values, shared by the turn, the message displays and the
// tool renderers.

import type { AssistantMessage, FilePart, Message, Part, SessionStatus, ToolPart, UserMessage } from "../../sdk"

/** One empty list shared by every reader, so "nothing" never looks like a change. */
export const EMPTY: readonly never[] = Object.freeze([])

export type Translate = (key: string, params?: Record<string, string | number>) => string

/** The last element that satisfies `predicate`, searching from the end. */
export function findLast<T>(list: readonly T[], predicate: (item: T, index: number) => boolean): T | undefined {
  for (let index = list.length - 1; index >= 0; index--) {
    if (predicate(list[index]!, index)) return list[index]
  }
  return undefined
}

/** Whether two lists hold the same elements in the same order (by identity). */
export function sameElements<T>(a: readonly T[], b: readonly T[]): boolean {
  if (a === b) return true
  if (a.length !== b.length) return false
  for (let index = 0; index < a.length; index++) if (a[index] !== b[index]) return false
  return true
}

/** An image or PDF file part: shown as a tile above the prompt rather than inside its text. */
export function isAttachment(part: Part): part is FilePart {
  return part.type === "file" && (part.mime.startsWith("image/") || part.mime === "application/pdf")
}

/** Index in an id-sorted list by binary search, then by a linear search (a list not quite sorted); -1 when absent. */
export function indexById<T extends { id: string }>(list: readonly T[], id: string): number {
  let low = 0
  let high = list.length - 1
  while (low <= high) {
    const middle = (low + high) >> 1
    const candidate = list[middle]!.id
    if (candidate === id) return middle
    if (candidate < id) low = middle + 1
    else high = middle - 1
  }
  return list.findIndex((item) => item.id === id)
}

export function findById<T extends { id: string }>(list: readonly T[], id: string): T | undefined {
  const index = indexById(list, id)
  return index < 0 ? undefined : list[index]
}

/** The user message of a turn, or undefined when the id is unknown or names an assistant message. */
export function findUserMessage(messages: readonly Message[], id: string): UserMessage | undefined {
  const found = findById(messages, id)
  return found?.role === "user" ? found : undefined
}

/**
 * The assistant messages that answer a user message: those after it in the session's id-sorted
 * list, up to the next user message, whose `parentID` is the user message's id.
 */
export function turnAssistantMessages(messages: readonly Message[], userID: string): AssistantMessage[] {
  const start = indexById(messages, userID)
  if (start < 0) return []
  const answers: AssistantMessage[] = []
  for (let index = start + 1; index < messages.length; index++) {
    const message = messages[index]!
    if (message.role === "user") break
    if (message.parentID === userID) answers.push(message)
  }
  return answers
}

type PartsOf = (messageID: string) => readonly Part[]

/** The last text part of the turn: newest assistant message first, last part first. */
export function findResponsePart(assistants: readonly AssistantMessage[], partsOf: PartsOf): Part | undefined {
  for (let index = assistants.length - 1; index >= 0; index--) {
    const found = findLast(partsOf(assistants[index]!.id), (part) => part.type === "text")
    if (found) return found
  }
  return undefined
}

/**
 * A command run from the prompt's shell mode: the prompt is only synthetic text and the answer
 * is one message holding one bash tool call. Returns that call.
 */
export function shellTurnPart(
  userParts: readonly Part[],
  assistants: readonly AssistantMessage[],
  partsOf: PartsOf,
): ToolPart | undefined {
  if (userParts.length === 0) return undefined
  if (!userParts.every((part) => part.type === "text" && part.synthetic === true)) return undefined
  if (assistants.length !== 1) return undefined
  const parts = partsOf(assistants[0]!.id)
  if (parts.length !== 1) return undefined
  const only = parts[0]!
  return only.type === "tool" && only.tool === "bash" ? only : undefined
}

const TOOL_STATUS: Record<string, string> = {
  task: "ui.sessionTurn.status.delegating",
  todowrite: "ui.sessionTurn.status.planning",
  todoread: "ui.sessionTurn.status.planning",
  read: "ui.sessionTurn.status.gatheringContext",
  list: "ui.sessionTurn.status.searchingCodebase",
  grep: "ui.sessionTurn.status.searchingCodebase",
  glob: "ui.sessionTurn.status.searchingCodebase",
  webfetch: "ui.sessionTurn.status.searchingWeb",
  edit: "ui.sessionTurn.status.makingEdits",
  write: "ui.sessionTurn.status.makingEdits",
  bash: "ui.sessionTurn.status.runningCommands",
}

const BOLD_TOPIC = /^\*\*(.+?)\*\*/

/** The status line that a part gives ("" for parts that say nothing). */
export function computeStatusFromPart(part: Part | undefined, t: Translate): string {
  if (!part) return ""
  if (part.type === "tool") {
    const key = TOOL_STATUS[part.tool]
    return key ? t(key) : ""
  }
  if (part.type === "reasoning") {
    const topic = BOLD_TOPIC.exec(part.text.trimStart())?.[1]?.trim()
    return topic ? t("ui.sessionTurn.status.thinkingWithTopic", { topic }) : t("ui.sessionTurn.status.thinking")
  }
  if (part.type === "text") return t("ui.sessionTurn.status.gatheringThoughts")
  return ""
}

/** The session id of a running task's child session, when the call names one. */
function runningChildSession(part: Part): string | undefined {
  if (part.type !== "tool" || part.tool !== "task" || part.state.status !== "running") return undefined
  const id = part.state.metadata?.["sessionId"]
  return typeof id === "string" && id ? id : undefined
}

/**
 * The part that decides the status line: the turn's last part, unless a running task delegates
 * to a child session, whose latest assistant part then shows through.
 */
export function statusPart(
  assistants: readonly AssistantMessage[],
  partsOf: PartsOf,
  messagesOf: (sessionID: string) => readonly Message[],
): Part | undefined {
  let candidate: Part | undefined
  for (let m = assistants.length - 1; m >= 0; m--) {
    const parts = partsOf(assistants[m]!.id)
    for (let p = parts.length - 1; p >= 0; p--) {
      const part = parts[p]!
      candidate ??= part
      const child = runningChildSession(part)
      if (!child) continue
      const childMessages = messagesOf(child)
      for (let c = childMessages.length - 1; c >= 0; c--) {
        const message = childMessages[c]!
        if (message.role !== "assistant") continue
        const childParts = partsOf(message.id)
        if (childParts.length > 0) return childParts[childParts.length - 1]
      }
      return candidate
    }
  }
  return candidate
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value)
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text)
  } catch {
    return undefined
  }
}

/** Turns a raw error text (often JSON from a provider) into a readable line. */
export function unwrap(input: string): string {
  const text = input.replace(/^Error:\s*/, "").trim()
  let parsed = parseJson(text)
  if (typeof parsed === "string") parsed = parseJson(parsed.trim())
  if (parsed === undefined) {
    const open = text.indexOf("{")
    const close = text.lastIndexOf("}")
    if (open >= 0 && close > open) parsed = parseJson(text.slice(open, close + 1))
  }
  if (!isPlainObject(parsed)) return input
  const error = parsed["error"]
  if (isPlainObject(error)) {
    const type = typeof error["type"] === "string" ? error["type"] : undefined
    const message = typeof error["message"] === "string" ? error["message"] : undefined
    if (type && message) return `${type}: ${message}`
    if (message) return message
    if (type) return type
    if (typeof error["code"] === "string") return error["code"]
  }
  if (typeof parsed["message"] === "string") return parsed["message"]
  if (typeof error === "string") return error
  return input
}

/** The error text of an assistant message's error value. */
export function errorText(error: AssistantMessage["error"]): string {
  const raw = error?.data?.message
  if (raw === undefined || raw === null) return ""
  return unwrap(typeof raw === "string" ? raw : JSON.stringify(raw) ?? String(raw))
}

export const RETRY_MESSAGE_LIMIT = 60

/** The retry line's message: the unwrapped text, cut to 60 characters plus "..." when longer. */
export function retryMessage(raw: string): string {
  const text = unwrap(raw)
  return text.length > RETRY_MESSAGE_LIMIT ? `${text.slice(0, RETRY_MESSAGE_LIMIT)}...` : text
}

/** Seconds until the next attempt, rounded, never below zero. */
export function retrySeconds(next: number, now: number): number {
  return Math.max(0, Math.round((next - now) / 1000))
}

export interface RetryLine {
  /** The unwrapped message, cut to 60 characters. */
  message: string
  /** "· retrying in 3s", or "· retrying" when the next attempt is due. */
  retrying: string
  /** "(#2)" */
  attempt: string
}

/** The retry line of the newest turn while the session retries. */
export function retryLine(status: Extract<SessionStatus, { type: "retry" }>, seconds: number, t: Translate): RetryLine {
  const wait = seconds > 0 ? ` ${t("ui.sessionTurn.retry.inSeconds", { seconds })}` : ""
  return {
    message: retryMessage(status.message),
    retrying: `· ${t("ui.sessionTurn.retry.retrying")}${wait}`,
    attempt: `(#${status.attempt})`,
  }
}

/**
 * Whether a wheel or touch movement over a nested scroller belongs to the timeline: true when the
 * nested element cannot move further that way (or cannot scroll at all).
 */
export function shouldMarkBoundaryGesture(input: {
  delta: number
  scrollTop: number
  scrollHeight: number
  clientHeight: number
}): boolean {
  const range = input.scrollHeight - input.clientHeight
  if (range <= 1) return true
  if (input.delta === 0) return false
  if (input.delta < 0) return input.scrollTop + input.delta <= 0
  return input.delta > range - input.scrollTop
}

/** A wheel delta in pixels: lines count 40 pixels, pages one client height. */
export function wheelDeltaPixels(deltaY: number, deltaMode: number, clientHeight: number): number {
  if (deltaMode === 1) return deltaY * 40
  if (deltaMode === 2) return deltaY * clientHeight
  return deltaY
}
