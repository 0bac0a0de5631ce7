export interface DiffCounts {
  additions?: number
  deletions?: number
}

export interface DiffBars {
  added: number
  deleted: number
  neutral: number
}

const TOTAL = 5

/** Sums one record or a list of them; absent counts are 0. */
export function sumChanges(changes: DiffCounts | DiffCounts[] | undefined): { additions: number; deletions: number } {
  const list = Array.isArray(changes) ? changes : changes ? [changes] : []
  return list.reduce<{ additions: number; deletions: number }>(
    (sum, item) => ({
      additions: sum.additions + (item.additions ?? 0),
      deletions: sum.deletions + (item.deletions ?? 0),
    }),
    { additions: 0, deletions: 0 },
  )
}

/** A count of 1 to 5 allows one bar of its kind, 6 to 10 two; larger counts are not capped. */
function cap(count: number, bars: number): number {
  if (count <= 5) return Math.min(bars, 1)
  if (count <= 10) return Math.min(bars, 2)
  return bars
}

/** How many of the five bars show additions, deletions and nothing. */
export function diffBars(additions = 0, deletions = 0): DiffBars {
  const total = additions + deletions
  if (total === 0) return { added: 0, deleted: 0, neutral: TOTAL }
  if (total < 5) {
    const added = additions > 0 ? 1 : 0
    const deleted = deletions > 0 ? 1 : 0
    return { added, deleted, neutral: TOTAL - added - deleted }
  }

  const larger = Math.max(additions, deletions)
  const smaller = Math.min(additions, deletions)
  const budget = total < 20 || larger < 4 * smaller ? 4 : 5

  const share = (count: number) => (count === 0 ? 0 : Math.max(1, Math.round((count / total) * budget)))
  let added = cap(additions, share(additions))
  let deleted = cap(deletions, share(deletions))

  if (added + deleted > budget) {
    if (additions >= deletions) added = budget - deleted
    else deleted = budget - added
  }
  return { added, deleted, neutral: TOTAL - added - deleted }
}
