// Which files may become attachments of a prompt: images and PDFs, each within its size limit
// and all of a prompt's together within one total, checked from the file's size before it is
// read. And what a drop carries: a file from the application's own tree, or files from outside.

export const SUPPORTED_ATTACHMENT_TYPES = ["image/png", "image/jpeg", "image/gif", "image/webp", "application/pdf"] as const

const MIB = 1024 * 1024
export const ATTACHMENT_LIMITS = { image: 5 * MIB, pdf: 10 * MIB, total: 20 * MIB } as const

/** The drag type the application's file tree puts beside its "file:" text. */
export const FILE_TREE_DRAG_TYPE = "application/x-larkspan-file"

export type RefusalReason = "type" | "size" | "total"

export interface FileFacts {
  name: string
  type: string
  size: number
}

export function isSupportedAttachment(type: string): boolean {
  return (SUPPORTED_ATTACHMENT_TYPES as readonly string[]).includes(type)
}

/** The bytes a data URL stands for, near enough to keep a running total. */
export function dataUrlBytes(dataUrl: string): number {
  const comma = dataUrl.indexOf(",")
  const payload = comma < 0 ? dataUrl : dataUrl.slice(comma + 1)
  return Math.floor((payload.length * 3) / 4)
}

/**
 * Splits files into those that may be added, in order, and those refused with their reason;
 * `used` is what the prompt's attachments already hold.
 */
export function admitAttachments<T extends FileFacts>(
  files: readonly T[],
  used: number,
): { accepted: T[]; refused: Array<{ file: T; reason: RefusalReason }> } {
  const accepted: T[] = []
  const refused: Array<{ file: T; reason: RefusalReason }> = []
  let total = used
  for (const file of files) {
    if (!isSupportedAttachment(file.type)) refused.push({ file, reason: "type" })
    else if (file.size > (file.type === "application/pdf" ? ATTACHMENT_LIMITS.pdf : ATTACHMENT_LIMITS.image))
      refused.push({ file, reason: "size" })
    else if (total + file.size > ATTACHMENT_LIMITS.total) refused.push({ file, reason: "total" })
    else {
      accepted.push(file)
      total += file.size
    }
  }
  return { accepted, refused }
}

export type DropAction = { kind: "ignore" } | { kind: "mention"; path: string } | { kind: "files" }

/**
 * What a drop does: nothing while a dialog is open; a pill when the application's own tree is
 * the source ("file:" text beside its drag type); otherwise the dropped files are attached, so
 * that a file manager's drop whose text is a file URL still attaches its file.
 */
export function dropAction(input: { dialogOpen: boolean; types: readonly string[]; text: string; fileCount: number }): DropAction {
  if (input.dialogOpen) return { kind: "ignore" }
  if (input.types.includes(FILE_TREE_DRAG_TYPE) && input.text.startsWith("file:"))
    return { kind: "mention", path: input.text.slice("file:".length) }
  return input.fileCount > 0 ? { kind: "files" } : { kind: "ignore" }
}

/** The overlay a drag over the window shows. */
export function dragKind(input: { dialogOpen: boolean; types: readonly string[] }): "image" | "@mention" | undefined {
  if (input.dialogOpen) return undefined
  if (input.types.includes("Files")) return "image"
  if (input.types.includes(FILE_TREE_DRAG_TYPE)) return "@mention"
  return undefined
}
