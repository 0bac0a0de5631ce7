// One prompt session: the persisted "prompt" record of a directory's session (or of its
// new-session view) with the prompt, the caret offset and the context items, and beside it the
// draft's attachments in a store file of their own, written only when the attachment list changes:
// typing rewrites the small prompt record, never the attachments' data.

import { batch, createMemo, createSignal, onCleanup, untrack } from "solid-js"
import { createStore, produce, unwrap } from "solid-js/store"
import type { Persist } from "../file/view"
import { persistTarget, type PersistTarget, workspaceStorage } from "../persist"
import {
  clonePrompt,
  type ContextItem,
  emptyPrompt,
  type ImageAttachmentPart,
  isContentPart,
  isImagePart,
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

export interface AttachmentRecord {
  /** Null until the list is first written: a draft stored before then keeps its images inline. */
  images: ImageAttachmentPart[] | null
}

export function promptTarget(dir: string, sessionID: string | undefined): PersistTarget {
  const legacy = sessionID ? `${dir}/prompt/${sessionID}.v2` : `${dir}/prompt.v2`
  return persistTarget.scoped(dir, sessionID, "prompt", [legacy])
}

/** The attachments' record: the prompt record's key, in a file of its own beside the workspace file. */
export function promptAttachmentsTarget(dir: string, sessionID: string | undefined): PersistTarget {
  const { key } = persistTarget.scoped(dir, sessionID, "prompt-attachments")
  return { storage: workspaceStorage(dir).replace(/\.dat$/, ".attachments.dat"), key }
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

/** The stored attachment list, or undefined when none was ever written; parts that do not read as images are left out. */
export function readStoredImages(value: unknown): ImageAttachmentPart[] | undefined {
  if (!Array.isArray(value)) return undefined
  return value.filter((part): part is ImageAttachmentPart => validPart(part) && part.type === "image")
}

const sameImages = (a: readonly ImageAttachmentPart[], b: readonly ImageAttachmentPart[]) =>
  a.length === b.length && a.every((image, index) => image.id === b[index]!.id)

export function readStoredItems(value: unknown): KeyedContextItem[] {
  if (!isObject(value) || !Array.isArray(value.items)) return []
  return value.items.filter(
    (item): item is KeyedContextItem => isObject(item) && item.type === "file" && isText(item.path) && isText(item.key),
  )
}

export function createPromptSession(dir: string, sessionID: string | undefined, persist: Persist) {
  const store = createStore<PromptRecord>({ prompt: emptyPrompt(), cursor: undefined, context: { items: [] } })
  const [record, setRecord, , promptReady] = persist(promptTarget(dir, sessionID), store)
  const [attachments, setAttachments, , attachmentsReady] = persist(
    promptAttachmentsTarget(dir, sessionID),
    createStore<AttachmentRecord>({ images: null }),
  )
  const ready = () => promptReady() && attachmentsReady()
  // Edits live in a signal of plain parts and reach the record, and its file, when typing pauses,
  // and always before the session is dropped or its record is written for another reason: a
  // keystroke neither walks nor tracks the parts through the store. Every other write of the
  // prompt (`reset`, the first read of the record) bumps `version`, and `current` reads the
  // record's plain value. The attachments are written when their list changes.
  const [live, setLive] = createSignal<{ prompt: Prompt; cursor: number | undefined }>()
  const [version, setVersion] = createSignal(0)
  const written = () => setVersion((value) => value + 1)
  const setStored = store[1]
  let saveTimer: ReturnType<typeof setTimeout> | undefined
  /** Moves the live edit into the record without writing it: the caller writes the whole record. */
  const settle = () => {
    if (saveTimer !== undefined) clearTimeout(saveTimer)
    saveTimer = undefined
    const edit = untrack(live)
    if (!edit) return
    batch(() => {
      setStored(
        produce((draft) => {
          draft.prompt = edit.prompt
          draft.cursor = edit.cursor
        }),
      )
      setLive(undefined)
      written()
    })
  }
  const save = () => {
    if (saveTimer === undefined) return
    settle()
    setRecord("cursor", record.cursor)
  }
  const scheduleSave = () => {
    if (saveTimer !== undefined) clearTimeout(saveTimer)
    saveTimer = setTimeout(save, PROMPT_SAVE_DELAY_MS)
  }
  onCleanup(save)

  // The stored images themselves, not copies, and parts an edit left alone keep their identity:
  // a keystroke leaves an attached image (and its tile) as it is.
  const storedImages = createMemo(() => readStoredImages(attachments.images))
  const current = createMemo<Prompt>((previous) => {
    const edit = live()
    version()
    promptReady()
    const stored = edit ? edit.prompt : readStoredPrompt(unwrap(record).prompt)
    const images = storedImages()
    return shareParts(previous, images ? [...stored.filter(isContentPart), ...images] : stored)
  })
  const items = createMemo(() => readStoredItems(record.context))
  const cursor = () => {
    const edit = live()
    const value = edit ? edit.cursor : record.cursor
    return typeof value === "number" && value >= 0 ? value : undefined
  }

  return {
    ready,
    current,
    cursor,
    dirty: () => !isPromptEqual(current(), DEFAULT_PROMPT),
    context: {
      items,
      add(item: ContextItem) {
        settle()
        const key = keyForItem(item)
        if (items().some((existing) => existing.key === key)) return
        const stored = { ...item, key, selection: item.selection ? { ...item.selection } : undefined }
        if (!stored.selection) delete stored.selection
        setRecord("context", { items: [...items(), stored] })
      },
      remove(key: string) {
        settle()
        setRecord("context", { items: items().filter((item) => item.key !== key) })
      },
    },
    set(prompt: readonly PromptPart[], cursorAt?: number) {
      const copy = withOffsets(clonePrompt(prompt))
      const images = copy.filter(isImagePart)
      const edit = produce<PromptRecord>((draft) => {
        draft.prompt = withOffsets(copy.filter(isContentPart))
        if (cursorAt !== undefined) draft.cursor = cursorAt
      })
      // Before the stored records have been read, only a written edit wins over them.
      if (!ready()) return batch(() => {
        setRecord(edit)
        setAttachments("images", images)
        written()
      })
      const stored = storedImages()
      // A draft stored with its images inline moves them to their own record on its first edit.
      const changed = stored ? !sameImages(images, stored) : images.length > 0
      const content = withOffsets(copy.filter(isContentPart))
      const caret = cursorAt ?? untrack(cursor)
      batch(() => {
        if (changed) setAttachments("images", images)
        setLive({ prompt: content, cursor: caret })
      })
      scheduleSave()
    },
    reset() {
      settle()
      batch(() => {
        setRecord(
          produce((draft) => {
            draft.prompt = emptyPrompt()
            draft.cursor = 0
          }),
        )
        if (storedImages()?.length) setAttachments("images", [])
        written()
      })
    },
  }
}

export type PromptSession = ReturnType<typeof createPromptSession>

