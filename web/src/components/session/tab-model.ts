// The session's tab list as the side panel reads it: which tab is shown, the change kind of every
// changed path and its folders, and how the tab-list upkeep moves the file tree's mode and the
// active tab. Pure functions, so that the page's effects only feed them.

import type { FileTreeTab } from "../../context/layout"
import type { ChangeKind } from "../file-tree/tree-model"

export const REVIEW = "review"
export const CONTEXT = "context"
export const EMPTY = "empty"

export const isFileTab = (tab: string | undefined): tab is string => !!tab && tab.startsWith("file://")

/** Normalises each tab and drops repeats, keeping the first occurrence. */
export function normalizeTabs(list: readonly string[], normalizeTab: (tab: string) => string): string[] {
  const seen = new Set<string>()
  const out: string[] = []
  for (const tab of list) {
    const normal = normalizeTab(tab)
    if (seen.has(normal)) continue
    seen.add(normal)
    out.push(normal)
  }
  return out
}

/** The listed file tabs (the list without "context" and "review"). */
export const openedTabsOf = (list: readonly string[]) => list.filter((tab) => tab !== CONTEXT && tab !== REVIEW)

export interface ActiveTabInput {
  /** The stored active tab. */
  active: string | undefined
  reviewTab: boolean
  openedTabs: readonly string[]
  contextOpen: boolean
  hasReview: boolean
  normalizeTab?: (tab: string) => string
}

export function resolveActiveTab(input: ActiveTabInput): string {
  const { active } = input
  if (active === CONTEXT) return CONTEXT
  if (active === REVIEW && input.reviewTab) return REVIEW
  if (isFileTab(active)) return input.normalizeTab ? input.normalizeTab(active) : active
  const first = input.openedTabs[0]
  if (first !== undefined) return first
  if (input.contextOpen) return CONTEXT
  if (input.reviewTab && input.hasReview) return REVIEW
  return EMPTY
}

/** A diff path with "/" separators and no trailing slash. */
export const normalizeDiffPath = (path: string) => path.replaceAll("\\", "/").replace(/\/+$/, "")

const kindOfStatus = (status: string | undefined): ChangeKind =>
  status === "added" ? "add" : status === "deleted" ? "del" : "mix"

/** Each changed file's kind, and each of its folders' merge of the kinds below it. */
export function computeKinds(diffs: readonly { file: string; status?: string }[]): Map<string, ChangeKind> {
  const kinds = new Map<string, ChangeKind>()
  for (const diff of diffs) {
    const path = normalizeDiffPath(diff.file)
    if (!path) continue
    const kind = kindOfStatus(diff.status)
    kinds.set(path, kind)
    const segments = path.split("/")
    for (let end = 1; end < segments.length; end++) {
      const folder = segments.slice(0, end).join("/")
      const current = kinds.get(folder)
      kinds.set(folder, current === undefined || current === kind ? kind : "mix")
    }
  }
  return kinds
}

// --- the tab-list upkeep ---

export interface UpkeepState {
  /** The Layout's persisted record has been read. */
  ready: boolean
  /** 768 pixels and wider. */
  wide: boolean
  treeOpen: boolean
  mode: FileTreeTab
  /** The stored active tab. */
  active: string | undefined
  /** The stored list holds "context". */
  contextListed: boolean
  openedTabs: readonly string[]
  hasReview: boolean
}

export interface UpkeepResult {
  mode: FileTreeTab
  active: string | undefined
}

/**
 * One step of the upkeep, from the state the page last left (absent on the first run) to the
 * state now. It answers the mode and active tab to store; storing them and running again with the
 * stored state as `previous` changes nothing more, so the effects cannot ping-pong.
 */
export function upkeep(previous: UpkeepState | undefined, now: UpkeepState): UpkeepResult {
  let { mode, active } = now
  const reviewTab = now.wide && !now.treeOpen
  const contextOpen = () => active === CONTEXT || now.contextListed

  // Opening or closing the file tree on a wide window.
  if (previous && now.wide && previous.treeOpen !== now.treeOpen) {
    if (now.treeOpen) mode = active === REVIEW || (active === undefined && now.hasReview) ? "changes" : "all"
    else if (mode === "changes") active = REVIEW
  }

  // Nothing active: the tab that would show becomes the active one.
  if (now.ready && active === undefined && (now.openedTabs.length > 0 || contextOpen() || (reviewTab && now.hasReview))) {
    const resolved = resolveActiveTab({
      active,
      reviewTab,
      openedTabs: now.openedTabs,
      contextOpen: contextOpen(),
      hasReview: now.hasReview,
    })
    if (resolved !== EMPTY) active = resolved
  }

  // Tree open in "all": the review is not a tab there, so a file tab (else the context) is shown.
  if (now.wide && now.treeOpen && mode === "all" && (active === undefined || active === REVIEW)) {
    const first = now.openedTabs[0]
    if (first !== undefined) active = first
    else if (contextOpen()) active = CONTEXT
  }

  // A file tab that became active shows in the tab area, which "changes" mode hides.
  if (previous && mode === "changes" && isFileTab(active) && active !== previous.active) mode = "all"

  return { mode, active }
}

// --- the tab strip's scrolling ---

export interface StripMeasure {
  scrollWidth: number
  clientWidth: number
  contextOpen: boolean
}

/**
 * Where the strip scrolls after its tabs changed: when it grew, to the start for a context tab
 * that just appeared (it is the first tab), else to the end when it overflows; else nowhere.
 */
export function nextTabListScrollLeft(previous: StripMeasure | undefined, now: StripMeasure): number | undefined {
  const grew = now.scrollWidth > (previous?.scrollWidth ?? 0)
  if (!grew) return undefined
  if (now.contextOpen && !previous?.contextOpen) return 0
  if (now.scrollWidth > now.clientWidth) return now.scrollWidth - now.clientWidth
  return undefined
}
