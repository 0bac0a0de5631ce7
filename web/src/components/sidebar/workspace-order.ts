// The order of a project's workspaces in the sidebar, and their names.

import type { WorktreeState } from "../../context/global-sync"
import type { PageRecord } from "../layout/page-record"
import { workspaceKey } from "../layout/workspace-key"

/**
 * The stored order brought up to date: the root first, then new directories (as given), then
 * the stored ones still present (in stored order). Without a stored order, the directories as given.
 */
export function syncWorkspaceOrder(root: string, directories: readonly string[], stored: readonly string[] | undefined): string[] {
  if (!stored) return [...directories]
  const present = new Set(directories)
  const known = new Set(stored)
  const fresh = directories.filter((directory) => directory !== root && !known.has(directory))
  const kept = stored.filter((directory) => directory !== root && present.has(directory))
  return [...new Set([root, ...fresh, ...kept])]
}

/**
 * The workspace directories a project shows: its root and sandboxes and, when the route shows a
 * directory of neither (one just created), that directory: right after the root while it is being
 * prepared, last once it is not.
 */
export function workspaceIds(input: {
  root: string
  sandboxes: readonly string[]
  stored: readonly string[] | undefined
  extra?: string
  readiness?: (directory: string) => WorktreeState | undefined
}): string[] {
  const base = [input.root, ...input.sandboxes.filter((directory) => directory !== input.root)]
  const extra =
    input.extra && !base.some((directory) => workspaceKey(directory) === workspaceKey(input.extra!)) ? input.extra : undefined
  if (!input.stored) return extra ? [...base, extra] : base
  const ordered = syncWorkspaceOrder(input.root, base, input.stored)
  if (!extra) return ordered
  if (input.readiness?.(extra)?.status === "pending") return [ordered[0]!, extra, ...ordered.slice(1)]
  return [...ordered, extra]
}

/** Moves `dragged` to the position of `target` in the list. */
export function moveWorkspace(order: readonly string[], dragged: string, target: string): string[] {
  const from = order.indexOf(dragged)
  const to = order.indexOf(target)
  if (from < 0 || to < 0 || from === to) return [...order]
  const result = [...order]
  result.splice(from, 1)
  result.splice(to, 0, dragged)
  return result
}

type Names = Pick<PageRecord, "workspaceName" | "workspaceBranchName">

/** The user's name for the workspace: by key, by directory, then by the project's branch. */
export function workspaceName(record: Names, directory: string, projectID?: string, branch?: string): string | undefined {
  const byKey = record.workspaceName[workspaceKey(directory)] ?? record.workspaceName[directory]
  if (byKey) return byKey
  if (projectID && branch) return record.workspaceBranchName[projectID]?.[branch]
  return undefined
}

export function lastSegment(directory: string): string {
  const trimmed = directory.replace(/[\\/]+$/, "")
  const parts = trimmed.split(/[\\/]/)
  return parts[parts.length - 1] || trimmed || directory
}

/** What the sidebar shows for a workspace: its name, else its branch, else its folder's name. */
export function workspaceLabel(record: Names, directory: string, branch?: string, projectID?: string): string {
  return workspaceName(record, directory, projectID, branch) ?? branch ?? lastSegment(directory)
}

/** The writes renaming a workspace takes; none when the text is blank or the label would not change. */
export function renameWrites(
  record: Names,
  directory: string,
  next: string,
  projectID?: string,
  branch?: string,
): { key: string; name: string; branch?: { projectID: string; branch: string } } | undefined {
  const name = next.trim()
  if (!name) return undefined
  if (workspaceLabel(record, directory, branch, projectID) === name) return undefined
  return {
    key: workspaceKey(directory),
    name,
    branch: projectID && branch ? { projectID, branch } : undefined,
  }
}

/** Whether a workspace's section is expanded: what is stored, else only the root. */
export function isExpanded(record: Pick<PageRecord, "workspaceExpanded">, directory: string, root: string): boolean {
  const stored = record.workspaceExpanded[directory] ?? record.workspaceExpanded[workspaceKey(directory)]
  return stored ?? workspaceKey(directory) === workspaceKey(root)
}
