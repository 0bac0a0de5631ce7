// The sidebar's project list as shown: sandboxes folded into the project that owns them, each
// entry combined with its project (or the directory's local metadata), and a colour for every
// project that has none of its own.

import type { Project, ProjectIcon } from "../../sdk"
import type { ProjectMeta } from "../global-sync/types"
import type { ProjectEntry } from "../server"

/** The directory of each sandbox to the worktree of the project that owns it. */
export function sandboxOwners(projects: readonly Project[]): Map<string, string> {
  const owners = new Map<string, string>()
  for (const project of projects) {
    const sandboxes = project.sandboxes
    if (!Array.isArray(sandboxes)) continue
    for (const sandbox of sandboxes) if (typeof sandbox === "string") owners.set(sandbox, project.worktree)
  }
  return owners
}

/** The directory at the top of the owner chain; the directory itself when the chain loops. */
export function rootFor(owners: ReadonlyMap<string, string>, directory: string): string {
  const seen = new Set([directory])
  let current = directory
  for (let owner = owners.get(current); owner !== undefined; owner = owners.get(current)) {
    if (seen.has(owner)) return directory
    seen.add(owner)
    current = owner
  }
  return current
}

export interface FoldPlan {
  close: string[]
  /** Roots to open, in the order met. */
  open: string[]
  expand: string[]
}

/** What folding the listed sandboxes into their roots takes; empty lists when nothing is to do. */
export function foldSandboxes(entries: readonly ProjectEntry[], root: (directory: string) => string): FoldPlan {
  const plan: FoldPlan = { close: [], open: [], expand: [] }
  const listed = new Set(entries.map((entry) => entry.worktree))
  for (const entry of entries) {
    const top = root(entry.worktree)
    if (top === entry.worktree) continue
    plan.close.push(entry.worktree)
    if (!listed.has(top)) {
      listed.add(top)
      plan.open.push(top)
    }
    if (entry.expanded && !plan.expand.includes(top)) plan.expand.push(top)
  }
  return plan
}

export type LayoutProject = Omit<Project, "id"> & ProjectEntry & { id?: string; icon: ProjectIcon }

export interface DirectoryFacts {
  /** The directory store's project id ("" while unknown). */
  projectID: string
  meta?: ProjectMeta
  /** The directory's stored icon override. */
  icon?: string
}

function metaSetsSomething(meta: ProjectMeta | undefined): boolean {
  return Boolean(meta?.name || meta?.commands?.start || meta?.icon?.override || meta?.icon?.color)
}

/** One listed entry combined with its project, or with the directory's metadata for a "global" one. */
export function decorateProject(entry: ProjectEntry, projects: readonly Project[], facts: DirectoryFacts): LayoutProject {
  const project =
    (facts.projectID ? projects.find((item) => item.id === facts.projectID) : undefined) ??
    projects.find((item) => item.worktree === entry.worktree)
  const base = { ...project, worktree: entry.worktree, expanded: entry.expanded }
  if (facts.projectID === "global" || (!project?.id && metaSetsSomething(facts.meta))) {
    return {
      ...base,
      id: project?.id ?? "global",
      name: facts.meta?.name,
      commands: facts.meta?.commands,
      icon: { url: project?.icon?.url, override: facts.meta?.icon?.override, color: facts.meta?.icon?.color },
    }
  }
  return {
    ...base,
    icon: { url: project?.icon?.url, override: project?.icon?.override ?? facts.icon, color: project?.icon?.color },
  }
}

export const AVATAR_COLORS = ["pink", "mint", "orange", "purple", "cyan", "lime"] as const
export type AvatarColor = (typeof AVATAR_COLORS)[number]

export function getAvatarColors(name: string | undefined): { background: string; foreground: string } {
  if (name && (AVATAR_COLORS as readonly string[]).includes(name)) {
    return { background: `var(--avatar-background-${name})`, foreground: `var(--avatar-text-${name})` }
  }
  return { background: "var(--surface-info-base)", foreground: "var(--text-base)" }
}

export interface ColourSend {
  directory: string
  projectID: string
  color: string
}

/**
 * One colour pass over the combined list: colours for the entries without their own (kept in
 * `assigned`), and the ones to store, not already sent (recorded in `sent`). `random` answers
 * a number in [0, 1).
 */
export function assignColours(
  entries: readonly LayoutProject[],
  assigned: Map<string, string>,
  sent: Map<string, string>,
  random: () => number,
): ColourSend[] {
  const inUse = new Set<string>()
  for (const entry of entries) {
    if (entry.icon.color) {
      sent.delete(entry.worktree)
      inUse.add(entry.icon.color)
    }
  }
  for (const color of assigned.values()) inUse.add(color)

  const sends: ColourSend[] = []
  for (const entry of entries) {
    if (entry.icon.color) continue
    let color = assigned.get(entry.worktree)
    if (!color) {
      const free = AVATAR_COLORS.filter((name) => !inUse.has(name))
      const pool = free.length > 0 ? free : AVATAR_COLORS
      color = pool[Math.min(pool.length - 1, Math.floor(random() * pool.length))]!
      assigned.set(entry.worktree, color)
      inUse.add(color)
    }
    if (entry.id && sent.get(entry.worktree) !== color) {
      sent.set(entry.worktree, color)
      sends.push({ directory: entry.worktree, projectID: entry.id, color })
    }
  }
  return sends
}
