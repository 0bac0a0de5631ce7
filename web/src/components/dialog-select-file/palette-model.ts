// The palette's items and how they are gathered: commands, recent and top files, and the
// sessions of the project's directories. Pure, so that it is tested apart from the dialog.

import type { CommandOption } from "../../context/command-types"
import { SUGGESTED_PREFIX } from "../../context/keybind"

interface ItemBase {
  id: string
  title: string
  description?: string
  category: string
}
export interface CommandItem extends ItemBase {
  type: "command"
  keybind?: string
  option: CommandOption
}
export interface FileItem extends ItemBase {
  type: "file"
  path: string
}
export interface SessionItem extends ItemBase {
  type: "session"
  directory: string
  sessionID: string
  archived?: number
  updated?: number
}
export type PaletteItem = CommandItem | FileItem | SessionItem

/** Offered for an empty query, in this order, when registered. */
export const SUGGESTED_COMMAND_IDS = [
  "session.new",
  "workspace.new",
  "session.previous",
  "session.next",
  "terminal.toggle",
  "review.toggle",
] as const

export const PALETTE_OPEN_ID = "file.open"

/** The most files the palette asks the server's file search for; a shorter answer is whole. */
export const PALETTE_FILE_LIMIT = 100

export function commandItems(options: readonly CommandOption[], category: string): CommandItem[] {
  return options
    .filter((option) => !option.disabled && !option.id.startsWith(SUGGESTED_PREFIX) && option.id !== PALETTE_OPEN_ID)
    .map((option) => ({
      id: `command:${option.id}`,
      type: "command",
      title: option.title,
      description: option.description,
      category,
      keybind: option.keybind,
      option,
    }))
}

/** The suggested commands that are present, in their order; else the first five commands. */
export function suggestedCommands(commands: readonly CommandItem[]): CommandItem[] {
  const byId = new Map(commands.map((item) => [item.option.id, item]))
  const present = SUGGESTED_COMMAND_IDS.flatMap((id) => byId.get(id) ?? [])
  return present.length > 0 ? present : commands.slice(0, 5)
}

export function fileItem(path: string, category: string): FileItem {
  return { id: `file:${path}`, type: "file", title: path, category, path }
}

/** The session's open file tabs as paths, the active tab first, without repeats, at most five. */
export function recentFiles(
  all: readonly string[],
  active: string | undefined,
  pathFromTab: (tab: string) => string | undefined,
): string[] {
  const order = active !== undefined && all.includes(active) ? [active, ...all.filter((tab) => tab !== active)] : all
  const paths: string[] = []
  for (const tab of order) {
    const path = pathFromTab(tab)
    if (path === undefined || paths.includes(path)) continue
    paths.push(path)
    if (paths.length === 5) break
  }
  return paths
}

/** The files directly in the project root, by path in the locale's order, at most five. */
export function topFiles(nodes: readonly { path: string; type: string }[]): string[] {
  return nodes
    .filter((node) => node.type === "file")
    .map((node) => node.path)
    .sort((a, b) => a.localeCompare(b))
    .slice(0, 5)
}

/** Items without repeated ids, the first kept. */
export function uniqueItems<T extends { id: string }>(items: readonly T[]): T[] {
  const seen = new Set<string>()
  return items.filter((item) => !seen.has(item.id) && (seen.add(item.id), true))
}

/** The age of a session's last update, in fixed English. */
export function sessionAge(updated: number | undefined, now: number): string {
  if (updated === undefined) return ""
  const seconds = Math.max(0, Math.floor((now - updated) / 1000))
  if (seconds < 60) return "Just now"
  const minutes = Math.floor(seconds / 60)
  if (minutes < 60) return `${minutes}m ago`
  const hours = Math.floor(minutes / 60)
  if (hours < 24) return `${hours}h ago`
  return `${Math.floor(hours / 24)}d ago`
}

export interface ProjectLike {
  worktree: string
  sandboxes?: unknown
}

function sandboxesOf(project: ProjectLike): string[] {
  return Array.isArray(project.sandboxes) ? project.sandboxes.filter((entry): entry is string => typeof entry === "string") : []
}

/** The project whose worktree is the directory or whose sandboxes include it. */
export function projectOf<P extends ProjectLike>(projects: readonly P[], directory: string | undefined): P | undefined {
  if (!directory) return undefined
  return projects.find((project) => project.worktree === directory || sandboxesOf(project).includes(directory))
}

/** The directories to search for sessions: the project's worktree and sandboxes, plus the current one. */
export function sessionDirectories(project: ProjectLike | undefined, current: string | undefined): string[] {
  if (!current) return []
  if (!project) return [current]
  const list = [project.worktree, ...sandboxesOf(project)]
  return list.includes(current) ? list : [...list, current]
}

export interface LabelTexts {
  local: string
  sandbox: string
}

/** "local" or "sandbox", " : ", then the branch, the base name, or the path with "~" for home. */
export function directoryLabel(
  directory: string,
  project: ProjectLike | undefined,
  branch: string | undefined,
  home: string | undefined,
  texts: LabelTexts,
): string {
  const kind = project && project.worktree === directory ? texts.local : texts.sandbox
  const base = directory.replace(/[\\/]+$/, "").split(/[\\/]/).pop()
  let name = branch || base
  if (!name) name = home && directory.startsWith(home) ? `~${directory.slice(home.length)}` : directory
  return `${kind} : ${name}`
}

export interface ListedSession {
  id?: string
  title?: string
  time?: { updated?: number; archived?: number }
}

/**
 * Every directory's sessions as palette items, de-duplicated by directory and id. A directory
 * whose listing fails gives no sessions; the others still count.
 */
export async function searchSessions(
  directories: readonly string[],
  list: (directory: string) => Promise<readonly ListedSession[]>,
  label: (directory: string) => string,
  untitled: string,
  category: string,
): Promise<SessionItem[]> {
  const results = await Promise.all(
    directories.map((directory) => list(directory).catch((): readonly ListedSession[] => [])),
  )
  const items: SessionItem[] = []
  results.forEach((sessions, index) => {
    const directory = directories[index] as string
    for (const session of Array.isArray(sessions) ? sessions : []) {
      if (!session?.id) continue
      items.push({
        id: `session:${directory}:${session.id}`,
        type: "session",
        title: session.title || untitled,
        description: label(directory),
        category,
        directory,
        sessionID: session.id,
        archived: session.time?.archived,
        updated: session.time?.updated,
      })
    }
  })
  return uniqueItems(items)
}
