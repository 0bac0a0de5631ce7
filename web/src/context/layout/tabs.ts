// The tab operations of one session, as pure functions from its stored tabs to the new ones.
// "review" is never listed (it only becomes active); "context" always stands first when open.

import type { SessionTabs } from "./record"

export const REVIEW_TAB = "review"
export const CONTEXT_TAB = "context"

export function withoutReview(list: readonly string[]): string[] {
  return list.filter((tab) => tab !== REVIEW_TAB)
}

export function openTab(current: SessionTabs, tab: string): SessionTabs {
  if (tab === REVIEW_TAB) return { ...current, active: tab }
  if (tab === CONTEXT_TAB) return { all: [CONTEXT_TAB, ...current.all.filter((item) => item !== CONTEXT_TAB)], active: tab }
  return { all: current.all.includes(tab) ? [...current.all] : [...current.all, tab], active: tab }
}

/** Answers nothing when nothing changes. */
export function closeTab(current: SessionTabs, tab: string): SessionTabs | undefined {
  if (tab === REVIEW_TAB) {
    if (current.active !== REVIEW_TAB) return undefined
    return { ...current, active: current.all[0] }
  }
  const index = current.all.indexOf(tab)
  if (index === -1) return undefined
  const all = current.all.filter((item) => item !== tab)
  if (current.active !== tab) return { ...current, all }
  const active = current.all[index - 1] ?? current.all[index + 1] ?? all[0]
  return { all, active }
}

/** Answers nothing when the tab is not listed. */
export function moveTab(current: SessionTabs, tab: string, index: number): SessionTabs | undefined {
  const from = current.all.indexOf(tab)
  if (from === -1) return undefined
  const all = [...current.all]
  all.splice(from, 1)
  all.splice(index, 0, tab)
  return { ...current, all }
}
