// The two persisted history lists: "prompt-history" for prompts, "prompt-history-shell" for
// shell commands; newest first, at most 100 each.

import { createMemo } from "solid-js"
import { createStore } from "solid-js/store"
import { persisted, persistTarget } from "../../context/persist"
import { readStoredPrompt } from "../../context/prompt/session"
import type { Prompt, PromptPart } from "../../context/prompt/types"
import { type HistoryRecord, prependHistoryEntry } from "./history"

export const PROMPT_HISTORY = persistTarget.global("prompt-history", ["prompt-history.v1"])
export const SHELL_HISTORY = persistTarget.global("prompt-history-shell", ["prompt-history-shell.v1"])

function createList(target: typeof PROMPT_HISTORY) {
  const [record, setRecord] = persisted(target, createStore<HistoryRecord>({ entries: [] }))
  const entries = createMemo((): Prompt[] => (Array.isArray(record.entries) ? record.entries.map(readStoredPrompt) : []))
  return {
    entries,
    add: (prompt: readonly PromptPart[]) => setRecord("entries", prependHistoryEntry(entries(), prompt)),
  }
}

export function createPromptHistory() {
  const normal = createList(PROMPT_HISTORY)
  const shell = createList(SHELL_HISTORY)
  return { of: (mode: "normal" | "shell") => (mode === "shell" ? shell : normal) }
}
