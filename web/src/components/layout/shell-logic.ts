// The app shell's decisions that need no page: which project to open at start, cycling through
// a list, open-project links, and the memory that folds bursts of agent requests into one notice.

import type { LayoutProject } from "../../context/layout"
import type { AppKey } from "../../i18n/en"
import type { Locale } from "../../i18n/locales"
import { hasOwnText } from "../../i18n/own-text"

/** What automatic selection does once the records are loaded. */
export type AutoselectStep = { kind: "none" } | { kind: "open"; directory: string; listed: boolean }

/**
 * Start-up choice: with open projects, the remembered one when it is listed, else the first;
 * with none, the remembered project (opened first), else nothing.
 */
export function autoselect(projects: readonly { worktree: string }[], lastProject: string | undefined): AutoselectStep {
  if (projects.length === 0) return lastProject ? { kind: "open", directory: lastProject, listed: false } : { kind: "none" }
  const remembered = lastProject ? projects.find((project) => project.worktree === lastProject) : undefined
  return { kind: "open", directory: (remembered ?? projects[0]!).worktree, listed: true }
}

/** The next position of `current` in `list` by `step`, wrapping; an unknown current is position 0. */
export function cycleIndex(length: number, current: number, step: number): number {
  if (length === 0) return -1
  if (current < 0) return 0
  return (((current + step) % length) + length) % length
}

/** The listed project that the directory belongs to: as a sandbox, as its worktree, or by project id. */
export function findCurrentProject(
  projects: readonly LayoutProject[],
  directory: string | undefined,
  storeProjectID: string | undefined,
  globalProjects: readonly { id: string; worktree: string }[],
): LayoutProject | undefined {
  if (!directory) return undefined
  const bySandbox = projects.find((project) => Array.isArray(project.sandboxes) && project.sandboxes.includes(directory))
  if (bySandbox) return bySandbox
  const byWorktree = projects.find((project) => project.worktree === directory)
  if (byWorktree) return byWorktree
  if (!storeProjectID) return undefined
  const known = globalProjects.find((project) => project.id === storeProjectID)
  return known ? projects.find((project) => project.worktree === known.worktree) : undefined
}

/** The directory of an open-project link ("ferncast://open-project?directory=…"); none for anything else. */
export function projectLinkDirectory(link: string): string | undefined {
  if (!link.startsWith("ferncast://")) return undefined
  let url: URL
  try {
    url = new URL(link)
  } catch {
    return undefined
  }
  if (url.host !== "open-project") return undefined
  const directory = url.searchParams.get("directory")
  return directory ? directory : undefined
}

export const REQUEST_NOTICE_MS = 5_000

/** Remembers when each "<directory>:<session>" was last noticed; folds bursts within 5 s. */
export function createRequestMemory(now: () => number) {
  const seen = new Map<string, number>()
  return {
    /** True (and recorded) when the key was not noticed within the last 5 s. */
    admit(key: string): boolean {
      const time = now()
      const last = seen.get(key)
      if (last !== undefined && time - last < REQUEST_NOTICE_MS) return false
      seen.set(key, time)
      return true
    },
    forget: (key: string) => void seen.delete(key),
  }
}

/** Whether the person is already looking at the session (or at its parent) in that directory. */
export function isLookingAt(
  route: { directory?: string; sessionID?: string },
  event: { directory: string; sessionID: string; parentID?: string },
): boolean {
  if (!route.directory || route.directory !== event.directory || !route.sessionID) return false
  return route.sessionID === event.sessionID || route.sessionID === event.parentID
}

/** The error text of a failed request: the server's `data.message`, else an error's message. */
export function errorMessage(error: unknown, fallback: string): string {
  if (typeof error === "object" && error !== null) {
    const data = (error as { data?: { message?: unknown } }).data
    if (data && typeof data.message === "string" && data.message) return data.message
    if (error instanceof Error && error.message) return error.message
    const message = (error as { message?: unknown }).message
    if (typeof message === "string" && message) return message
  }
  return fallback
}

/**
 * The options of the project folder picker: titled "Open project" where the interface language
 * has that text; otherwise the bridge's default title, which every language translates.
 */
export function projectPickerOptions(locale: Locale, t: (key: AppKey) => string): { title?: string; multiple: true } {
  return hasOwnText(locale, "command.project.open") ? { title: t("command.project.open"), multiple: true } : { multiple: true }
}
