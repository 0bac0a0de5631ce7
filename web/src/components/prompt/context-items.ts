// The context chips' pure rules: how a selection is written, and where opening a chip's comment
// leads (the review's changes, or the file itself).

import type { ContextItem } from "../../context/prompt/types"

export const CHIP_NAME_LIMIT = 14
export const CHIP_TOOLTIP_DELAY_MS = 2_000

/** ":7" for one line, ":10-12" for a range, nothing without a selection. */
export function chipSelection(item: Pick<ContextItem, "selection">): string {
  const selection = item.selection
  if (!selection) return ""
  return selection.startLine === selection.endLine ? `:${selection.startLine}` : `:${selection.startLine}-${selection.endLine}`
}

/**
 * Where a chip's comment opens: in the review's changes when it came from the review, or when it
 * came from neither place and its file is among the session's changed files; else in the file.
 * Nothing for a chip without a comment.
 */
export function commentDestination(item: ContextItem, changedFiles: readonly string[]): "changes" | "file" | undefined {
  if (!item.commentID) return undefined
  if (item.commentOrigin === "review") return "changes"
  if (item.commentOrigin !== "file" && changedFiles.includes(item.path)) return "changes"
  return "file"
}

export interface OpenCommentDeps {
  changedFiles: () => readonly string[]
  setActive: (target: { file: string; id: string }) => void
  setFocus: (target: { file: string; id: string }) => void
  openReviewPanel: () => void
  setFileTreeTab: (tab: "changes" | "all") => void
  openFileTab: (path: string) => void
  nextFrame: (run: () => void) => void
}

/** Makes a chip's comment the active one, shows it where it lives, and focuses it a frame later. */
export function createOpenComment(deps: OpenCommentDeps) {
  return (item: ContextItem) => {
    const destination = commentDestination(item, deps.changedFiles())
    if (!destination || !item.commentID) return
    const target = { file: item.path, id: item.commentID }
    deps.setActive(target)
    deps.openReviewPanel()
    if (destination === "changes") deps.setFileTreeTab("changes")
    else {
      deps.setFileTreeTab("all")
      deps.openFileTab(item.path)
    }
    deps.nextFrame(() => deps.setFocus(target))
  }
}
