// Moving the new-session view's tabs to the session that its first prompt created.

import type { SessionTabs } from "../../context/layout"

/** How long after the prompt was sent the new session still takes the tabs, in milliseconds. */
export const TAB_HANDOFF_MS = 60_000

export interface TabHandoffRecord {
  dir: string
  id: string
  at: number
}

export interface TabHandoffInput {
  record: TabHandoffRecord | undefined
  now: number
  /** The route's directory key and session id. */
  dir: string
  id: string
  /** The new-session view's tabs (under the directory key) and the session's own. */
  from: SessionTabs
  to: SessionTabs
  /** The canonical form of a tab id. */
  normalizeTab: (tab: string) => string
}

export interface TabHandoffPlan {
  /** Forget the record. */
  clear: boolean
  /** The session's new tabs; the directory key's tabs are emptied. */
  move?: SessionTabs
}

const holds = (tabs: SessionTabs) => tabs.all.length > 0 || tabs.active !== undefined

/** Tabs in canonical form, each once, in the order of their first occurrence. */
export function normalizeTabs(all: readonly string[], normalizeTab: (tab: string) => string): string[] {
  return [...new Set(all.map(normalizeTab))]
}

export function planTabHandoff(input: TabHandoffInput): TabHandoffPlan {
  const record = input.record
  if (!record) return { clear: false }
  if (input.now - record.at > TAB_HANDOFF_MS) return { clear: true }
  if (record.id !== input.id) return { clear: false }
  if (record.dir !== input.dir) return { clear: true }
  if (!holds(input.from) || holds(input.to)) return { clear: true }
  const all = normalizeTabs(input.from.all, input.normalizeTab)
  const former = input.from.active === undefined ? undefined : input.normalizeTab(input.from.active)
  const active = former !== undefined && all.includes(former) ? former : all[0]
  return { clear: true, move: active === undefined ? { all } : { all, active } }
}

/** The drop position of a dragged tab: the index of the tab under the pointer, when both are listed and differ. */
export function getTabReorderIndex(all: readonly string[], dragged: string, over: string): number | undefined {
  if (dragged === over) return undefined
  const from = all.indexOf(dragged)
  const to = all.indexOf(over)
  if (from === -1 || to === -1) return undefined
  return to
}
