// The "@" popover's entries: the directory's sub-agents, the files open in the session's tabs
// (marked recent) and what the server's file and folder search found, in that order, at most
// `MENTION_LIMIT` in all.

import { matchItems } from "@larkspan/ui/list/filter"
import type { Agent } from "../../sdk/types"

export const MENTION_LIMIT = 10

export type MentionEntry =
  | { type: "agent"; name: string; display: string }
  | { type: "file"; path: string; display: string; recent: boolean }

export function mentionKey(entry: MentionEntry): string {
  return entry.type === "agent" ? `agent:${entry.name}` : `file:${entry.path}`
}

/** Agents a person may mention: not hidden, not a primary agent. */
export function mentionableAgents(agents: readonly Agent[]): MentionEntry[] {
  return agents
    .filter((agent) => !agent.hidden && agent.mode !== "primary")
    .map((agent) => ({ type: "agent", name: agent.name, display: agent.name }))
}

export interface MentionSources {
  agents: readonly MentionEntry[]
  /** Paths of the open tabs, active first, each once. */
  recent: readonly string[]
  /** What the server's search returned for the query; none when it failed. */
  found: readonly string[]
}

const byDisplay = { key: mentionKey, filterKeys: ["display"] } as const

/** The entries drawn for a query: matching agents, matching recent files, then the search's other paths. */
export function mentionResults(query: string, sources: MentionSources): MentionEntry[] {
  const recent = sources.recent.map((path): MentionEntry => ({ type: "file", path, display: path, recent: true }))
  const open = new Set(sources.recent)
  const seen = new Set<string>()
  const found: MentionEntry[] = []
  for (const path of sources.found) {
    if (open.has(path) || seen.has(path)) continue
    seen.add(path)
    found.push({ type: "file", path, display: path, recent: false })
  }
  return [...matchItems(sources.agents, query, byDisplay), ...matchItems(recent, query, byDisplay), ...found].slice(
    0,
    MENTION_LIMIT,
  )
}

/** A path's directory part (with its final "/") and its name; a folder is shown whole. */
export function splitMentionPath(path: string): { dir: string; name: string } {
  if (path.endsWith("/")) return { dir: "", name: path }
  const index = path.lastIndexOf("/")
  return index < 0 ? { dir: "", name: path } : { dir: path.slice(0, index + 1), name: path.slice(index + 1) }
}
