// The file tree's pure computations: marks, indentation, badges, colours and drag data.

import { encodeFilePath } from "../../context/file/paths"
import type { FileNode } from "../../sdk"

export type ChangeKind = "add" | "del" | "mix"

export const KIND_COLOR: Record<ChangeKind, string> = {
  add: "var(--icon-diff-add-base)",
  del: "var(--icon-diff-delete-base)",
  mix: "var(--icon-warning-active)",
}

/** The changed paths: the modified files and every path of `kinds`; none when there are none. */
export function computeMarks(modified: readonly string[] | undefined, kinds: ReadonlyMap<string, ChangeKind> | undefined) {
  const marks = new Set<string>(modified ?? [])
  for (const key of kinds?.keys() ?? []) marks.add(key)
  return marks.size > 0 ? marks : undefined
}

/** Left indentation in pixels: a file's row starts with a 16-pixel spacer where a folder has its chevron. */
export function indent(level: number, type: FileNode["type"]): number {
  return Math.max(0, 8 + level * 12 - (type === "file" ? 24 : 4))
}

export function badge(kind: ChangeKind): string {
  return kind === "add" ? "A" : kind === "del" ? "D" : "M"
}

/** The name's colour: the kind's when marked and not ignored; ignored names are the weakest text. */
export function nameColor(node: Pick<FileNode, "ignored">, kind: ChangeKind | undefined, marked: boolean): string {
  if (kind && marked && !node.ignored) return KIND_COLOR[kind]
  return node.ignored ? "var(--text-weaker)" : "var(--text-weak)"
}

export function dragData(path: string): { "text/plain": string; "text/uri-list": string } {
  return { "text/plain": `file:${path}`, "text/uri-list": `file://${encodeFilePath(path)}` }
}

/** The parent folder with a trailing "/", or "" at the top. */
export function parentLabel(path: string): string {
  const slash = path.lastIndexOf("/")
  return slash === -1 ? "" : `${path.slice(0, slash)}/`
}
