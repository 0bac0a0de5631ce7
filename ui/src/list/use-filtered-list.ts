import { type Accessor, batch, createComputed, createMemo, createSignal, untrack } from "solid-js"
import { type FilterOptions, type Group, groupItems, matchItems } from "./filter"

export type ItemSource<T> =
  | readonly T[]
  | ((filter: string) => readonly T[] | undefined | Promise<readonly T[] | undefined>)

export interface FilteredListOptions<T> extends FilterOptions<T> {
  /** The items, or a function of the filter text that returns them (or a promise of them). */
  items: ItemSource<T>
  /** The selected item; it is the first active item. */
  current?: T
  /** Start, and stay after each new result, with no active item. */
  noInitialSelection?: boolean
  onSelect?: (item: T) => void
}

export interface FilteredList<T> {
  grouped: Accessor<Group<T>[]>
  /** All visible items in order. */
  flat: Accessor<T[]>
  filter: Accessor<string>
  loading: Accessor<boolean>
  onInput: (text: string) => void
  clear: () => void
  /** Makes the first item active again (none under `noInitialSelection`). */
  reset: () => void
  refetch: () => void
  onKeyDown: (event: KeyboardEvent) => void
  /** The active item's key, or none. */
  active: Accessor<string | undefined>
  setActive: (key: string | undefined) => void
  activeItem: Accessor<T | undefined>
}

interface Loaded<T> {
  items: readonly T[]
  filter: string
}

function isPromise<T>(value: unknown): value is Promise<T> {
  return typeof (value as Promise<T> | undefined)?.then === "function"
}

/** Whether an input method is composing, so that Enter confirms the composition and not the list. */
export function isComposing(event: KeyboardEvent): boolean {
  return event.isComposing || event.keyCode === 229
}

/** The filterable keyboard list's engine: loading, fuzzy filtering, grouping and the active item. */
export function useFilteredList<T>(options: FilteredListOptions<T>): FilteredList<T> {
  const [filter, setFilter] = createSignal("")
  const [loaded, setLoaded] = createSignal<Loaded<T>>({ items: [], filter: "" })
  const [loading, setLoading] = createSignal(false)
  const [generation, setGeneration] = createSignal(0)
  const [active, setActiveKey] = createSignal<string | undefined>()
  // Whether a person moved the active row since the last reset.
  let moved = false
  const setActive = (key: string | undefined) => {
    moved = true
    setActiveKey(key)
  }

  // Matching apart from grouping: a grouping that changes with the caller's state (while new
  // items are still on their way, say) regroups the matches without searching again.
  const matched = createMemo(() => {
    const { items, filter } = loaded()
    return matchItems(items, filter, options)
  })
  const grouped = createMemo(() => groupItems(matched(), options))
  const flat = createMemo(() => grouped().flatMap((group) => group.items))
  const keys = createMemo(() => flat().map((item) => options.key(item)))
  const activeItem = () => {
    const key = active()
    return key === undefined ? undefined : flat().find((item) => options.key(item) === key)
  }

  const firstKey = () => (options.noInitialSelection ? undefined : keys()[0])
  const reset = () => {
    moved = false
    setActiveKey(firstKey())
  }

  let arrived = false
  const arrive = (items: readonly T[] | undefined, text: string) => {
    const sameFilter = arrived && untrack(loaded).filter === text
    batch(() => {
      setLoading(false)
      setLoaded({ items: items ?? [], filter: text })
    })
    untrack(() => {
      // Items that change under the same filter (a late part arriving) keep the row a person
      // moved to while it is still listed; otherwise the best match is active again.
      const kept = active()
      if (sameFilter && moved && kept !== undefined && keys().includes(kept)) return
      if (arrived) return reset()
      arrived = true
      const current = options.current
      if (options.noInitialSelection) setActiveKey(undefined)
      else setActiveKey(current !== undefined ? options.key(current) : keys()[0])
    })
  }

  // Whenever the filter text or the item source changes, the items are loaded again; only
  // the latest request may deliver its result.
  let request = 0
  createComputed(() => {
    generation()
    const text = filter()
    const source = options.items
    const id = ++request
    const result = typeof source === "function" ? source(text) : source
    if (!isPromise<readonly T[] | undefined>(result)) return arrive(result, text)
    setLoading(true)
    result.then(
      (items) => id === request && arrive(items, text),
      (error: unknown) => {
        console.error("list: loading the items failed", error)
        if (id === request) arrive([], text)
      },
    )
  })

  const move = (step: 1 | -1, wrap: boolean): boolean => {
    const all = keys()
    if (all.length === 0) return false
    const index = all.indexOf(active() ?? "\u0000")
    if (index === -1) {
      if (!wrap) return false
      setActive(step === 1 ? all[0] : all[all.length - 1])
      return true
    }
    const next = index + step
    if (next < 0 || next >= all.length) {
      if (!wrap) return false
      setActive(step === 1 ? all[0] : all[all.length - 1])
      return true
    }
    setActive(all[next])
    return true
  }

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Enter") {
      if (isComposing(event)) return
      event.preventDefault()
      const item = activeItem()
      if (item !== undefined) options.onSelect?.(item)
      return
    }
    const onlyCtrl = event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey
    const letter = event.key.toLowerCase()
    if (onlyCtrl && (letter === "n" || letter === "p")) {
      event.preventDefault()
      move(letter === "n" ? 1 : -1, true)
      return
    }
    if (event.altKey || event.metaKey) return
    const all = keys()
    switch (event.key) {
      case "ArrowDown":
      case "ArrowUp":
        event.preventDefault()
        move(event.key === "ArrowDown" ? 1 : -1, true)
        return
      case "Home":
      case "End":
        if (all.length === 0) return
        event.preventDefault()
        setActive(event.key === "Home" ? all[0] : all[all.length - 1])
        return
      case "Tab":
        // Only within the list: at either end, Tab leaves it as the browser would.
        if (move(event.shiftKey ? -1 : 1, false)) event.preventDefault()
        return
    }
  }

  return {
    grouped,
    flat,
    filter,
    loading,
    onInput: setFilter,
    clear: () => setFilter(""),
    reset,
    refetch: () => setGeneration((value) => value + 1),
    onKeyDown,
    active,
    setActive,
    activeItem,
  }
}
