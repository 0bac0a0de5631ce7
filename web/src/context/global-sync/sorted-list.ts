// Lists kept sorted by id in plain code-unit order and searched by binary search, so that one
// streamed update touches one item.

export interface SearchResult {
  found: boolean
  /** The match, or the place where the id would be inserted. */
  index: number
}

export function compareIds(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0
}

export const SortedList = {
  search<T>(list: readonly T[], id: string, idOf: (item: T) => string = defaultId): SearchResult {
    let low = 0
    let high = list.length
    while (low < high) {
      const middle = (low + high) >>> 1
      const current = idOf(list[middle]!)
      if (current === id) return { found: true, index: middle }
      if (current < id) low = middle + 1
      else high = middle
    }
    return { found: false, index: low }
  },

  /** Puts the item at its place (replacing an item with the same id) in the list itself. */
  insert<T>(list: T[], item: T, idOf: (item: T) => string = defaultId): T[] {
    const { found, index } = SortedList.search(list, idOf(item), idOf)
    if (found) list[index] = item
    else list.splice(index, 0, item)
    return list
  },

  /** A new list of the items that have an id, sorted by it. */
  from<T>(items: readonly T[], idOf: (item: T) => string = defaultId): T[] {
    const list = items.filter((item) => {
      const id = idOf(item)
      return typeof id === "string" && id !== ""
    })
    // Server answers usually come sorted already.
    for (let index = 1; index < list.length; index++) {
      if (idOf(list[index - 1]!) > idOf(list[index]!)) return list.sort((a, b) => compareIds(idOf(a), idOf(b)))
    }
    return list
  },
}

function defaultId(item: unknown): string {
  return (item as { id: string }).id
}
