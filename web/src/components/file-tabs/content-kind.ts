// What a file tab shows for a file's content, and the texts it derives from it.

import type { FileContent } from "../../sdk"

export type ContentKind = "image" | "svg" | "binary" | "text"

export function contentKind(content: FileContent | undefined): ContentKind {
  const mime = content?.mimeType ?? ""
  if (content?.encoding === "base64" && mime.startsWith("image/") && mime !== "image/svg+xml") return "image"
  if (mime === "image/svg+xml") return "svg"
  if (content?.type === "binary") return "binary"
  return "text"
}

/** Base64 to text, read as UTF-8 (not byte by byte); throws on text that is not base64. */
export function decodeBase64Utf8(encoded: string): string {
  const binary = atob(encoded.replace(/\s+/g, ""))
  const bytes = new Uint8Array(binary.length)
  for (let index = 0; index < binary.length; index++) bytes[index] = binary.charCodeAt(index)
  return new TextDecoder().decode(bytes)
}

/** An SVG file's text; `undefined` when its base64 does not decode. */
export function svgText(content: FileContent): string | undefined {
  if (content.encoding !== "base64") return content.content
  try {
    return decodeBase64Utf8(content.content)
  } catch {
    return undefined
  }
}

export function pictureSource(content: FileContent, kind: ContentKind): string | undefined {
  if (kind === "image") return `data:${content.mimeType};base64,${content.content}`
  if (kind !== "svg") return undefined
  if (content.encoding === "base64") return `data:image/svg+xml;base64,${content.content}`
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(content.content)}`
}

export function selectionLabel(range: { start: number; end: number }): string {
  const low = Math.min(range.start, range.end)
  const high = Math.max(range.start, range.end)
  return low === high ? `line ${low}` : `lines ${low}-${high}`
}

/**
 * Where each comment's marker goes, relative to the wrapper: beside the range's last line,
 * centred on a row taller than the 20-pixel marker. Without the rendered rows there are none.
 */
export function commentPositions(
  root: ParentNode | null | undefined,
  wrapperTop: number,
  comments: readonly { id: string; selection: { start: number; end: number } }[],
): Record<string, number> {
  const positions: Record<string, number> = {}
  if (!root) return positions
  for (const comment of comments) {
    const line = Math.max(comment.selection.start, comment.selection.end)
    const marker = root.querySelector<HTMLElement>(`[data-line="${line}"]`)
    if (!marker) continue
    const box = marker.getBoundingClientRect()
    positions[comment.id] = box.top - wrapperTop + Math.max(0, (box.height - 20) / 2)
  }
  return positions
}
