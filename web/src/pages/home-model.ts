// What the home page shows, apart from the page: the greeting, the recent projects and how a
// project's directory is written.

/** "Good Morning" before noon, "Good Afternoon" until 18:00, then "Good Evening" (local time). */
export function getGreeting(now: Date = new Date()): string {
  const hour = now.getHours()
  if (hour < 12) return "Good Morning"
  if (hour < 18) return "Good Afternoon"
  return "Good Evening"
}

export interface HomeProject {
  worktree: string
  time?: { created?: number; updated?: number }
}

/** When the project last changed: its update time, else its creation time, else 0. */
export function projectTime(project: HomeProject): number {
  return project.time?.updated ?? project.time?.created ?? 0
}

/** The projects changed most recently, newest first, at most `limit`. */
export function recentProjects<T extends HomeProject>(projects: readonly T[], limit = 5): T[] {
  return [...projects].sort((a, b) => projectTime(b) - projectTime(a)).slice(0, limit)
}

const TRAILING_SEPARATORS = /[\\/]+$/

/** The last path segment of a directory; "Root Computer" for a directory made only of slashes. */
export function projectName(directory: string): string {
  const trimmed = directory.replace(TRAILING_SEPARATORS, "")
  if (trimmed === "" && directory !== "") return "Root Computer"
  return trimmed.split(/[\\/]/).at(-1) ?? trimmed
}

/** The icon of a project's button. */
export function projectIcon(directory: string): "code" | "folder" {
  return directory.includes("ferncast") ? "code" : "folder"
}

/**
 * The directory with the home directory written as "~", only where the home directory is a whole
 * leading part of it: "/home/al" shortens "/home/al/x" but not "/home/alice/x".
 */
export function shortenHome(directory: string, home: string | undefined): string {
  const base = home?.replace(TRAILING_SEPARATORS, "")
  if (!base || !directory.startsWith(base)) return directory
  const rest = directory.slice(base.length)
  if (rest === "" || rest.startsWith("/") || rest.startsWith("\\")) return `~${rest}`
  return directory
}
