// Prompt history: the lists of sent prompts (newest first) and walking them with the arrow keys.

import { clonePrompt, emptyPrompt, isPromptEqual, type Prompt, type PromptPart, promptLength } from "../../context/prompt/types"

export const MAX_HISTORY = 100

export interface HistoryRecord {
  entries: Prompt[]
}

/** The list with `prompt` in front, unless it is blank or repeats the newest entry; at most `limit`. */
export function prependHistoryEntry(entries: readonly Prompt[], prompt: readonly PromptPart[], limit = MAX_HISTORY): Prompt[] {
  const text = prompt
    .map((part) => (part.type === "image" ? "" : part.content))
    .join("")
    .trim()
  const hasImage = prompt.some((part) => part.type === "image")
  if (!text && !hasImage) return [...entries]
  const newest = entries[0]
  if (newest && isPromptEqual(newest, prompt)) return [...entries]
  return [clonePrompt(prompt), ...entries].slice(0, limit)
}

/** Whether an arrow key walks the history here rather than moving the caret. */
export function canNavigateHistory(input: {
  direction: "up" | "down"
  text: string
  cursor: number
  browsing: boolean
}): boolean {
  const length = input.text.length
  const empty = input.text.trim() === "" || length <= 1
  const multiLine = input.text.includes("\n")
  const atStart = empty ? input.cursor <= 1 : input.cursor <= 0
  const atEnd = empty ? input.cursor >= length - 1 : input.cursor >= length
  if (input.direction === "up") return empty || atStart || (!multiLine && !input.browsing) || (input.browsing && atEnd)
  return empty || atEnd || (!multiLine && !input.browsing) || (input.browsing && atStart)
}

export type HistoryStep =
  | { handled: false }
  | { handled: true; index: number; prompt: Prompt; saved: Prompt | undefined; cursor: "start" | "end" }

export function navigatePromptHistory(input: {
  direction: "up" | "down"
  entries: readonly Prompt[]
  index: number
  current: readonly PromptPart[]
  saved: Prompt | undefined
}): HistoryStep {
  const { entries, index } = input
  if (input.direction === "up") {
    if (entries.length === 0) return { handled: false }
    if (index === -1) {
      return { handled: true, index: 0, prompt: clonePrompt(entries[0]!), saved: clonePrompt(input.current), cursor: "start" }
    }
    if (index < entries.length - 1) {
      return { handled: true, index: index + 1, prompt: clonePrompt(entries[index + 1]!), saved: input.saved, cursor: "start" }
    }
    return { handled: false }
  }
  if (index > 0) {
    return { handled: true, index: index - 1, prompt: clonePrompt(entries[index - 1]!), saved: input.saved, cursor: "end" }
  }
  if (index === 0) {
    return { handled: true, index: -1, prompt: input.saved ? clonePrompt(input.saved) : emptyPrompt(), saved: undefined, cursor: "end" }
  }
  return { handled: false }
}

export const historyCursor = (prompt: readonly PromptPart[], at: "start" | "end") => (at === "start" ? 0 : promptLength(prompt))
