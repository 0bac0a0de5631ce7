// Attachments of the prompt: files pasted, dropped anywhere on the window or chosen with the
// attach button become image parts; each refused file gets a toast naming it and the reason.

import { onCleanup, onMount } from "solid-js"
import type { ContentPart, ImageAttachmentPart, Prompt } from "../../context/prompt/types"
import { isImagePart } from "../../context/prompt/types"
import {
  admitAttachments,
  ATTACHMENT_LIMITS,
  dataUrlBytes,
  dragKind,
  dropAction,
  type RefusalReason,
} from "./attachments"

export type DraggingType = "image" | "@mention" | undefined

export interface PromptAttachmentOptions {
  current: () => Prompt
  cursor: () => number | undefined
  set: (prompt: Prompt, cursor?: number) => void
  isFocused: () => boolean
  isDialogActive: () => boolean
  setDraggingType: (type: DraggingType) => void
  focusEditorEnd: () => void
  addPart: (part: ContentPart) => void
  readClipboardImage: () => Promise<File | null>
  /** A refused file: its name, why, and its type (for the limit that applied). */
  refuse: (name: string, reason: RefusalReason, type: string) => void
}

const MIB = 1024 * 1024
export const limitText = (reason: RefusalReason, type: string) =>
  `${(reason === "total" ? ATTACHMENT_LIMITS.total : type === "application/pdf" ? ATTACHMENT_LIMITS.pdf : ATTACHMENT_LIMITS.image) / MIB} MiB`

function readDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader()
    reader.onload = () => resolve(String(reader.result))
    reader.onerror = () => reject(reader.error)
    reader.readAsDataURL(file)
  })
}

export function createPromptAttachments(options: PromptAttachmentOptions) {
  const used = () =>
    options
      .current()
      .filter(isImagePart)
      .reduce((sum, part) => sum + dataUrlBytes(part.dataUrl), 0)

  /** Adds the files that pass the limits, in order; returns how many were refused. */
  async function addFiles(files: readonly File[]): Promise<number> {
    const { accepted, refused } = admitAttachments(files, used())
    for (const { file, reason } of refused) options.refuse(file.name, reason, file.type)
    for (const file of accepted) {
      let dataUrl: string
      try {
        dataUrl = await readDataUrl(file)
      } catch {
        options.refuse(file.name, "type", file.type)
        continue
      }
      const part: ImageAttachmentPart = { type: "image", id: crypto.randomUUID(), filename: file.name, mime: file.type, dataUrl }
      options.set([...options.current(), part], options.cursor())
    }
    return refused.length
  }

  const addImageAttachment = (file: File) => addFiles([file])

  function removeImageAttachment(id: string) {
    options.set(
      options.current().filter((part) => !(isImagePart(part) && part.id === id)),
      options.cursor(),
    )
  }

  async function handlePaste(event: ClipboardEvent) {
    if (!options.isFocused()) return
    event.preventDefault()
    event.stopPropagation()
    const data = event.clipboardData
    const files = Array.from(data?.files ?? [])
    if (files.length > 0) {
      await addFiles(files)
      return
    }
    const text = data?.getData("text/plain") ?? ""
    if (text) {
      options.addPart({ type: "text", content: text.replace(/\r\n?/g, "\n"), start: 0, end: 0 })
      return
    }
    const image = await options.readClipboardImage().catch(() => null)
    if (image) await addFiles([new File([image], `pasted-image-${Date.now()}.png`, { type: image.type || "image/png" })])
  }

  const types = (event: DragEvent) => Array.from(event.dataTransfer?.types ?? [])

  function onDragOver(event: DragEvent) {
    const kind = dragKind({ dialogOpen: options.isDialogActive(), types: types(event) })
    if (!kind) return
    event.preventDefault()
    options.setDraggingType(kind)
  }
  function onDragLeave(event: DragEvent) {
    if (!event.relatedTarget) options.setDraggingType(undefined)
  }
  function onDrop(event: DragEvent) {
    options.setDraggingType(undefined)
    const files = Array.from(event.dataTransfer?.files ?? [])
    const action = dropAction({
      dialogOpen: options.isDialogActive(),
      types: types(event),
      text: event.dataTransfer?.getData("text/plain") ?? "",
      fileCount: files.length,
    })
    if (action.kind === "ignore") return
    event.preventDefault()
    if (action.kind === "mention") {
      options.focusEditorEnd()
      options.addPart({ type: "file", path: action.path, content: `@${action.path}`, start: 0, end: 0 })
    } else void addFiles(files)
  }

  onMount(() => {
    document.addEventListener("dragover", onDragOver)
    document.addEventListener("dragleave", onDragLeave)
    document.addEventListener("drop", onDrop)
  })
  onCleanup(() => {
    document.removeEventListener("dragover", onDragOver)
    document.removeEventListener("dragleave", onDragLeave)
    document.removeEventListener("drop", onDrop)
  })

  return { addImageAttachment, addFiles, removeImageAttachment, handlePaste }
}
