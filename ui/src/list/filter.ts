import fuzzysort from "fuzzysort"

export interface Group<T> {
  /** The group's name; "" when the list is not grouped. */
  category: string
  items: T[]
}

export interface FilterOptions<T> {
  /** Unique text of an item. */
  key: (item: T) => string
  /** Fields searched by the fuzzy matcher. */
  filterKeys?: readonly string[]
  groupBy?: (item: T) => string
  sortBy?: (a: T, b: T) => number
  sortGroupsBy?: (a: Group<T>, b: Group<T>) => number
}

/**
 * The items that match a filter text, best match first; an empty filter keeps the given
 * order. Texts are matched as they are when no fields are named; items of another kind
 * are matched on the named fields, or on their key when none are named.
 */
export function matchItems<T>(items: readonly T[], filter: string, options: FilterOptions<T>): T[] {
  const needle = filter.toLowerCase()
  if (!needle) return [...items]
  const fields = options.filterKeys
  if (!fields?.length && items.every((item) => typeof item === "string")) {
    return inGivenOrderOnTies(items, fuzzysort.go(needle, items as readonly string[]), (result) => result.target as T)
  }
  const keys = fields?.length ? fields : [(item: T) => options.key(item)]
  return inGivenOrderOnTies(items, fuzzysort.go(needle, items, { keys }), (result) => result.obj)
}

/**
 * The matcher hands back equal scores in the order of its heap, which changes with every new
 * text: rows of one score (say "Command 12" to "Command 99") would swap places at each key, and a
 * list would redraw the rows in view for nothing. Equal matches keep the items' order instead.
 */
function inGivenOrderOnTies<T, R extends { score: number }>(items: readonly T[], results: readonly R[], item: (result: R) => T): T[] {
  const order = new Map<T, number>()
  items.forEach((entry, index) => {
    if (!order.has(entry)) order.set(entry, index)
  })
  const ranked = results.map((result) => ({ score: result.score, item: item(result) }))
  ranked.sort((a, b) => b.score - a.score || (order.get(a.item) ?? 0) - (order.get(b.item) ?? 0))
  return ranked.map((entry) => entry.item)
}

/** Groups in the order of their first member, each sorted by `sortBy`, then sorted by `sortGroupsBy`. */
export function groupItems<T>(items: readonly T[], options: FilterOptions<T>): Group<T>[] {
  const groups = new Map<string, T[]>()
  for (const item of items) {
    const category = options.groupBy ? options.groupBy(item) : ""
    const members = groups.get(category)
    if (members) members.push(item)
    else groups.set(category, [item])
  }
  const result = Array.from(groups, ([category, members]) => ({
    category,
    items: options.sortBy ? members.sort(options.sortBy) : members,
  }))
  return options.sortGroupsBy ? result.sort(options.sortGroupsBy) : result
}
