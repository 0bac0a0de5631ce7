// The terminal tabs of one workspace as they are stored, and the pure edits the Terminal context
// makes to them: numbering of default titles, the numbering migration, closing, cycling, moving.

/** One tab; its PTY lives on the server under `id`. */
export interface TerminalRecord {
  id: string
  title: string
  /** The number of a default title ("Terminal 3" has 3); absent for older records. */
  titleNumber?: number
  /** The saved screen as terminal text. */
  buffer?: string
  /** The last output received, at most `TAIL_LIMIT` characters. */
  tail?: string
  rows?: number
  cols?: number
  /** The viewport's first line when the screen was saved. */
  scrollY?: number
}

export interface WorkspaceTerminals {
  all: TerminalRecord[]
  active?: string
}

/** The saved tail is bounded to this many characters, and so is the overlap search. */
export const TAIL_LIMIT = 16_384

const DEFAULT_TITLE = /^Terminal ([1-9][0-9]*)$/

export function defaultTitle(number: number): string {
  return `Terminal ${number}`
}

export const isTitleNumber = (value: unknown): value is number =>
  typeof value === "number" && Number.isInteger(value) && value > 0

/** The n of a title of the exact form "Terminal n" (n > 0), else undefined. */
export function numberOfDefaultTitle(title: string | undefined): number | undefined {
  const match = typeof title === "string" ? DEFAULT_TITLE.exec(title) : null
  if (!match) return undefined
  const value = Number(match[1])
  return Number.isSafeInteger(value) ? value : undefined
}

/** The number a record holds: its `titleNumber`, else the number of its default title. */
export function numberInUse(record: Pick<TerminalRecord, "title" | "titleNumber">): number | undefined {
  return isTitleNumber(record.titleNumber) ? record.titleNumber : numberOfDefaultTitle(record.title)
}

/** The smallest number from 1 upward that no record uses. */
export function nextTitleNumber(records: readonly Pick<TerminalRecord, "title" | "titleNumber">[]): number {
  const used = new Set<number>()
  for (const record of records) {
    const number = numberInUse(record)
    if (number !== undefined) used.add(number)
  }
  let candidate = 1
  while (used.has(candidate)) candidate++
  return candidate
}

/**
 * Records without a valid `titleNumber` whose title is a default title get its number. Answers
 * undefined when no record changed, so that nothing needs rewriting.
 */
export function migrateTitleNumbers(records: readonly TerminalRecord[]): TerminalRecord[] | undefined {
  let changed = false
  const next = records.map((record) => {
    if (isTitleNumber(record.titleNumber)) return record
    const number = numberOfDefaultTitle(record.title)
    if (number === undefined) return record
    changed = true
    return { ...record, titleNumber: number }
  })
  return changed ? next : undefined
}

/** The state after removing a tab: the tab before it (or the new first) becomes active if it was. */
export function withoutTab(state: WorkspaceTerminals, id: string): WorkspaceTerminals {
  const index = state.all.findIndex((record) => record.id === id)
  if (index === -1) return state
  const all = state.all.filter((_, position) => position !== index)
  if (state.active !== id) return { all, active: state.active }
  return { all, active: all[Math.max(0, index - 1)]?.id }
}

/** The state after the PTY of a tab exited: the first remaining tab becomes active if it was. */
export function withoutExitedTab(state: WorkspaceTerminals, id: string): WorkspaceTerminals {
  if (!state.all.some((record) => record.id === id)) return state
  const all = state.all.filter((record) => record.id !== id)
  return { all, active: state.active === id ? all[0]?.id : state.active }
}

/** The id of the tab `step` places from the active one, wrapping; undefined without an active tab. */
export function cycledId(state: WorkspaceTerminals, step: 1 | -1): string | undefined {
  const index = state.all.findIndex((record) => record.id === state.active)
  if (index === -1 || state.all.length === 0) return undefined
  const length = state.all.length
  return state.all[(index + step + length) % length]!.id
}

/** The list with the tab moved to `index` (clamped to the list); the same list when nothing moves. */
export function movedTab<T extends { id: string }>(list: readonly T[], id: string, index: number): readonly T[] {
  const from = list.findIndex((record) => record.id === id)
  if (from === -1) return list
  const to = Math.max(0, Math.min(list.length - 1, Math.trunc(index)))
  if (from === to) return list
  const next = list.slice()
  const [record] = next.splice(from, 1)
  next.splice(to, 0, record!)
  return next
}

/** A stored value read back as a list of usable records (each needs a text id). */
export function usableRecords(value: unknown): TerminalRecord[] {
  if (!Array.isArray(value)) return []
  return value.filter(
    (item): item is TerminalRecord =>
      typeof item === "object" && item !== null && typeof (item as TerminalRecord).id === "string",
  )
}
