// One prompt session: the persisted "prompt" record of a directory's session (or of its
// new-session view) with the prompt, the caret offset and the context items.

import { batch, createMemo, onCleanup } from "solid-js"
import { createStore, produce } from "solid-js/store"
import type { Persist } from "../file/view"
import { persistTarget, type PersistTarget } from "../persist"
import {
  clonePrompt,
  type ContextItem,
  emptyPrompt,
  isPromptEqual,
  DEFAULT_PROMPT,
  type KeyedContextItem,
  keyForItem,
  type Prompt,
  type PromptPart,
  shareParts,
  withOffsets,
} from "./types"

export const MAX_PROMPT_SESSIONS = 20
/** Typing rewrites the draft record at most this often; it is written at once when typing pauses so long. */
export const PROMPT_SAVE_DELAY_MS = 250

export interface PromptRecord {
  prompt: Prompt
  cursor?: number
  context: { items: KeyedContextItem[] }
}

export function promptTarget(dir: string, sessionID: string | undefined): PersistTarget {
  const legacy = sessionID ? `${dir}/prompt/${sessionID}.v2` : `${dir}/prompt.v2`
  return persistTarget.scoped(dir, sessionID, "prompt", [legacy])
}

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null
const isText = (value: unknown): value is string => typeof value === "string"

function validPart(value: unknown): value is PromptPart {
  if (!isObject(value)) return false
  switch (value.type) {
    case "text":
      return isText(value.content)
    case "file":
      return isText(value.content) && isText(value.path)
    case "agent":
      return isText(value.content) && isText(value.name)
    case "image":
      return isText(value.id) && isText(value.dataUrl) && isText(value.mime) && isText(value.filename)
    default:
      return false
  }
}

/** The stored prompt when it reads as one, else the empty prompt; offsets are recounted. */
export function readStoredPrompt(value: unknown): Prompt {
  if (!Array.isArray(value) || value.length === 0 || !value.every(validPart)) return emptyPrompt()
  return withOffsets(clonePrompt(value))
}

export function readStoredItems(value: unknown): KeyedContextItem[] {
  if (!isObject(value) || !Array.isArray(value.items)) return []
  return value.items.filter(
    (item): item is KeyedContextItem => isObject(item) && item.type === "file" && isText(item.path) && isText(item.key),
  )
}

export function createPromptSession(dir: string, sessionID: string | undefined, persist: Persist) {
  const store = createStore<PromptRecord>({ prompt: emptyPrompt(), cursor: undefined, context: { items: [] } })
  const [record, setRecord, , ready] = persist(promptTarget(dir, sessionID), store)
  // The record is written whole (an attached image with it): edits change the live record at once
  // and reach the file when typing pauses, and always before the session is dropped.
  const setLive = store[1]
  let saveTimer: ReturnType<typeof setTimeout> | undefined
  /** Forgets a pending save: the caller writes the whole record itself. */
  const cancelSave = () => {
    if (saveTimer !== undefined) clearTimeout(saveTimer)
    saveTimer = undefined
  }
  const save = () => {
    if (saveTimer === undefined) return
    cancelSave()
    setRecord("cursor", record.cursor)
  }
  const scheduleSave = () => {
    if (saveTimer !== undefined) clearTimeout(saveTimer)
    saveTimer = setTimeout(save, PROMPT_SAVE_DELAY_MS)
  }
  onCleanup(save)

  // Parts an edit left alone keep their identity, so that an attached image is not drawn anew on
  // every key.
  const current = createMemo<Prompt>((previous) => shareParts(previous, readStoredPrompt(record.prompt)))
  const items = createMemo(() => readStoredItems(record.context))
  const cursor = () => (typeof record.cursor === "number" && record.cursor >= 0 ? record.cursor : undefined)

  return {
    ready,
    current,
    cursor,
    dirty: () => !isPromptEqual(current(), DEFAULT_PROMPT),
    context: {
      items,
      add(item: ContextItem) {
        cancelSave()
        const key = keyForItem(item)
        if (items().some((existing) => existing.key === key)) return
        const stored = { ...item, key, selection: item.selection ? { ...item.selection } : undefined }
        if (!stored.selection) delete stored.selection
        setRecord("context", { items: [...items(), stored] })
      },
      remove(key: string) {
        cancelSave()
        setRecord("context", { items: items().filter((item) => item.key !== key) })
      },
    },
    set(prompt: readonly PromptPart[], cursorAt?: number) {
      const copy = withOffsets(clonePrompt(prompt))
      const edit = produce<PromptRecord>((draft) => {
        draft.prompt = copy
        if (cursorAt !== undefined) draft.cursor = cursorAt
      })
      // Before the stored record has been read, only a written edit wins over it.
      if (!ready()) return batch(() => setRecord(edit))
      batch(() => setLive(edit))
      scheduleSave()
    },
    reset() {
      cancelSave()
      setRecord(
        produce((draft) => {
          draft.prompt = emptyPrompt()
          draft.cursor = 0
        }),
      )
    },
  }
}

export type PromptSession = ReturnType<typeof createPromptSession>

