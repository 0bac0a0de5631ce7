import {
  batch,
  type ComponentProps,
  createEffect,
  createMemo,
  createSignal,
  For,
  type JSX,
  on,
  onCleanup,
  Show,
  splitProps,
  untrack,
} from "solid-js"
import { Icon } from "../icon"
import { ListEmpty } from "./list-empty"
import { centredOffset, centreRow, findRow, markStuckHeaders } from "./list-scroll"
import { ListSearch, type ListSearchOptions } from "./list-search"
import { DEFAULT_WINDOW, rowTop, type WindowGroup, type WindowMetrics, windowRanges } from "./list-window"
import { type FilteredListOptions, useFilteredList } from "./use-filtered-list"

export type { ListSearchOptions } from "./list-search"

/** Handed to `ref`, so that a caller with its own input can drive the list. */
export interface ListRef {
  onKeyDown: (event: KeyboardEvent) => void
  setScrollRef: (element: HTMLElement | undefined) => void
  setFilter: (text: string) => void
}

export interface ListProps<T>
  extends FilteredListOptions<T>,
    Omit<ComponentProps<"div">, "children" | "ref" | "onSelect"> {
  /** The content of an item's row. */
  children: (item: T) => JSX.Element
  /** Called with the active item, or none, whenever the active row or the list changes. */
  onMove?: (item: T | undefined) => void
  onFilter?: (text: string) => void
  /** Sees every key event first; preventing its default stops the list's own handling. */
  onKeyEvent?: (event: KeyboardEvent, item: T | undefined) => void
  search?: boolean | ListSearchOptions
  /** A filter text controlled by the caller. */
  filter?: string
  /** An extra row after the last one. */
  add?: { render: () => JSX.Element; class?: string }
  emptyMessage?: JSX.Element
  loadingMessage?: JSX.Element
  /** An icon shown on the active row. */
  activeIcon?: string
  /** A divider after each row. */
  divider?: boolean
  itemWrapper?: (item: T, row: JSX.Element) => JSX.Element
  ref?: (ref: ListRef) => void
  /**
   * Draws only the rows in view plus a margin, for lists of hundreds of rows. The rows must share
   * one height; groups and their headers are always drawn.
   */
  virtual?: boolean
  /** More items are on their way (a caller that gathers its items itself): the list shows itself busy. */
  busy?: boolean
}

const NAVIGATION_WITH_SEARCH = new Set(["ArrowDown", "ArrowUp"])

/** The filterable keyboard list of every picker. */
export function List<T>(props: ListProps<T>) {
  const [local, rest] = splitProps(props, [
    "items",
    "key",
    "filterKeys",
    "groupBy",
    "sortBy",
    "sortGroupsBy",
    "current",
    "noInitialSelection",
    "onSelect",
    "children",
    "onMove",
    "onFilter",
    "onKeyEvent",
    "search",
    "filter",
    "add",
    "emptyMessage",
    "loadingMessage",
    "activeIcon",
    "divider",
    "itemWrapper",
    "ref",
    "onKeyDown",
    "virtual",
    "busy",
  ])
  const list = useFilteredList<T>(local)
  const [shown, setShown] = createSignal("")
  const [mouseMode, setMouseMode] = createSignal(false)
  const [scroll, setScroll] = createSignal<HTMLElement>()
  let input: HTMLInputElement | undefined
  let addRow: HTMLDivElement | undefined

  const search = (): ListSearchOptions | undefined =>
    local.search === true ? {} : local.search ? local.search : undefined
  const currentKey = () => (local.current === undefined ? undefined : local.key(local.current))

  // The virtual window: the sizes it is computed from, and where each key sits.
  const [metrics, setMetrics] = createSignal<WindowMetrics>({
    ...DEFAULT_WINDOW,
    viewportHeight: typeof window === "undefined" ? 0 : window.innerHeight,
  })
  const shapes = createMemo((): WindowGroup[] =>
    list.grouped().map((group) => ({ header: group.category !== "", rows: group.items.length })),
  )
  const ranges = createMemo(() => (local.virtual ? windowRanges(shapes(), metrics()) : undefined))
  const places = createMemo(() => {
    const map = new Map<string, { group: number; row: number }>()
    if (!local.virtual) return map
    list.grouped().forEach((group, index) => {
      group.items.forEach((item, row) => map.set(local.key(item), { group: index, row }))
    })
    return map
  })
  const updateMetrics = (change: Partial<WindowMetrics>) => {
    const previous = untrack(metrics)
    const next = { ...previous, ...change }
    const same = (Object.keys(change) as (keyof WindowMetrics)[]).every((name) => previous[name] === next[name])
    if (!same) setMetrics(next)
  }
  const followScroll = (element: HTMLElement) => updateMetrics({ scrollTop: element.scrollTop })
  // The scroll offset as the last scroll event left it. Reading or writing the element's own
  // forces a layout in the middle of an update; a list already at the top (the common case
  // while a query is typed) needs neither.
  let knownScrollTop = 0
  const toTop = (element: HTMLElement) => {
    if (local.virtual) updateMetrics({ scrollTop: 0 })
    if (knownScrollTop === 0) return
    knownScrollTop = 0
    element.scrollTop = 0
  }
  /** Reads the rows' pitch, the headers' height and the view's height from the page. */
  const measure = (element: HTMLElement) => {
    const change: Partial<WindowMetrics> = { viewportHeight: element.clientHeight }
    const rows = element.querySelectorAll<HTMLElement>('[data-slot="list-item"]')
    const [first, second] = rows
    if (first) {
      const sameGroup = second && first.closest('[data-slot="list-items"]') === second.closest('[data-slot="list-items"]')
      const pitch = sameGroup
        ? second.getBoundingClientRect().top - first.getBoundingClientRect().top
        : first.getBoundingClientRect().height
      if (pitch > 0) change.rowHeight = pitch
    }
    const header = element.querySelector<HTMLElement>('[data-slot="list-header"]')
    const group = header?.closest('[data-slot="list-group"]')
    const items = group?.querySelector<HTMLElement>('[data-slot="list-items"]')
    if (group && items) change.headerHeight = items.getBoundingClientRect().top - group.getBoundingClientRect().top
    updateMetrics(change)
  }
  /** Centres a key's row, drawing it first when the list is virtual. */
  const centreKey = (element: HTMLElement, key: string) => {
    if (!local.virtual) {
      const row = findRow(element, key)
      if (row) centreRow(element, row)
      knownScrollTop = element.scrollTop
      return
    }
    const place = places().get(key)
    if (!place) return
    measure(element)
    const sizes = untrack(metrics)
    const top = rowTop(shapes(), sizes, place.group, place.row)
    element.scrollTop = centredOffset(top, sizes.rowHeight, element.clientHeight, element.scrollHeight)
    followScroll(element)
    knownScrollTop = element.scrollTop
  }
  const select = (item: T) => local.onSelect?.(item)

  // One pass for the new text: a caller whose items follow the filter changes them in the same
  // batch, so the items are matched once per key rather than against the old items first.
  const applyFilter = (text: string) =>
    batch(() => {
      setShown(text)
      list.onInput(text)
      local.onFilter?.(text)
    })
  const busy = () => list.loading() || !!local.busy

  const onKeyDown = (event: KeyboardEvent) => {
    setMouseMode(false)
    if (event.key === "Escape") return
    local.onKeyEvent?.(event, list.activeItem())
    if (event.defaultPrevented) return
    if (event.key === "Enter") return list.onKeyDown(event)
    if (search()) {
      const ctrlLetter = event.ctrlKey && (event.key.toLowerCase() === "n" || event.key.toLowerCase() === "p")
      if (!ctrlLetter && !NAVIGATION_WITH_SEARCH.has(event.key)) return
    }
    list.onKeyDown(event)
  }

  local.ref?.({
    onKeyDown,
    setScrollRef: (element) => setScroll(element),
    setFilter: (text) => {
      if (text === shown()) list.refetch()
      else applyFilter(text)
    },
  })

  createEffect(
    on(
      () => local.filter,
      (filter) => {
        if (filter !== undefined && filter !== shown()) applyFilter(filter)
      },
    ),
  )

  createEffect(on([list.active, list.flat], () => local.onMove?.(list.activeItem())))

  // A new filter starts at the top.
  createEffect(
    on(
      list.filter,
      () => {
        const element = scroll()
        if (element) toTop(element)
      },
      { defer: true },
    ),
  )

  // The current item is centred once it is drawn.
  createEffect(
    on(currentKey, (key) => {
      if (key === undefined) return
      const frame = requestAnimationFrame(() => {
        const element = scroll()
        if (element) centreKey(element, key)
      })
      onCleanup(() => cancelAnimationFrame(frame))
    }),
  )

  // A row made active by the keyboard is brought into view; a row under the pointer stays put.
  createEffect(
    on(list.active, (key) => {
      const element = scroll()
      if (!element || key === undefined || untrack(mouseMode)) return
      const first = list.flat()[0]
      if (first !== undefined && key === local.key(first)) {
        toTop(element)
        return
      }
      centreKey(element, key)
    }),
  )

  // A virtual list follows its scroll offset and its size, and measures its rows once drawn.
  createEffect(() => {
    const element = scroll()
    if (!element || !local.virtual) return
    const onScroll = () => followScroll(element)
    element.addEventListener("scroll", onScroll, { passive: true })
    const observer = typeof ResizeObserver === "undefined" ? undefined : new ResizeObserver(() => measure(element))
    observer?.observe(element)
    onCleanup(() => {
      element.removeEventListener("scroll", onScroll)
      observer?.disconnect()
    })
  })
  createEffect(() => {
    const element = scroll()
    if (!element || !local.virtual) return
    list.grouped()
    const frame = requestAnimationFrame(() => measure(element))
    onCleanup(() => cancelAnimationFrame(frame))
  })

  createEffect(() => {
    const element = scroll()
    if (!element) return
    list.grouped()
    markStuckHeaders(element, knownScrollTop > 0)
    const onScroll = () => {
      knownScrollTop = element.scrollTop
      markStuckHeaders(element, knownScrollTop > 0)
    }
    element.addEventListener("scroll", onScroll, { passive: true })
    onCleanup(() => element.removeEventListener("scroll", onScroll))
  })

  const clear = () => {
    applyFilter("")
    queueMicrotask(() => input?.focus())
  }

  const onRootKeyDown: JSX.EventHandler<HTMLDivElement, KeyboardEvent> = (event) => {
    const handler = local.onKeyDown
    if (typeof handler === "function") handler(event)
    // Keys typed in the add row or in the search's action belong to them.
    const target = event.target as Node
    if (addRow?.contains(target) || (target as Element).closest?.('[data-slot="list-search-action"]')) return
    onKeyDown(event)
  }

  const categories = createMemo(() => list.grouped().map((group) => group.category))
  const hasRows = () => list.flat().length > 0 || local.add !== undefined

  const Row = (rowProps: { item: T; dividerAfter: boolean }) => {
    const key = () => local.key(rowProps.item)
    const row = (
      <button
        type="button"
        data-slot="list-item"
        data-key={key()}
        data-active={list.active() === key() ? "" : undefined}
        data-selected={currentKey() === key() ? "" : undefined}
        onClick={() => select(rowProps.item)}
        onPointerMove={(event) => {
          // Rows that scroll under a resting pointer report no movement and take no highlight.
          if (!event.movementX && !event.movementY) return
          setMouseMode(true)
          list.setActive(key())
        }}
        onPointerLeave={() => {
          if (mouseMode()) list.setActive(undefined)
        }}
      >
        {local.children(rowProps.item)}
        <Show when={currentKey() === key()}>
          <Icon data-slot="list-item-selected-icon" name="check-small" />
        </Show>
        <Show when={local.activeIcon}>{(name) => <Icon data-slot="list-item-active-icon" name={name()} />}</Show>
      </button>
    )
    return (
      <>
        {local.itemWrapper ? local.itemWrapper(rowProps.item, row) : row}
        <Show when={local.divider && rowProps.dividerAfter}>
          <div data-slot="list-item-divider" />
        </Show>
      </>
    )
  }

  const AddRow = () => (
    <div ref={addRow} data-slot="list-item-add" class={local.add?.class}>
      {local.add?.render()}
    </div>
  )

  return (
    <div data-component="list" onKeyDown={onRootKeyDown} {...rest}>
      <Show when={search()}>
        {(options) => (
          <ListSearch
            {...options()}
            value={shown()}
            onInput={applyFilter}
            onClear={clear}
            inputRef={(element) => {
              input = element
              if (options().autofocus) queueMicrotask(() => element.focus())
            }}
          />
        )}
      </Show>
      <div ref={setScroll} data-slot="list-scroll" aria-busy={busy() ? "true" : undefined}>
        <Show
          when={hasRows()}
          fallback={
            <ListEmpty
              loading={busy()}
              filter={list.filter()}
              loadingMessage={local.loadingMessage}
              emptyMessage={local.emptyMessage}
            />
          }
        >
          {/* Groups are keyed by their name, so a new filter keeps the rows it still shows. */}
          <For each={categories()}>
            {(category, groupIndex) => {
              const lastGroup = () => groupIndex() === list.grouped().length - 1
              const items = () => list.grouped().find((group) => group.category === category)?.items ?? []
              const range = createMemo(() => ranges()?.[groupIndex()], undefined, {
                equals: (a, b) => a?.start === b?.start && a?.end === b?.end,
              })
              const start = () => range()?.start ?? 0
              const drawn = createMemo(() => {
                const shown = range()
                return shown ? items().slice(shown.start, shown.end) : items()
              })
              const spacer = (rows: () => number) => (
                <div data-slot="list-spacer" aria-hidden="true" style={{ height: `${rows() * metrics().rowHeight}px` }} />
              )
              return (
                <div data-slot="list-group">
                  <Show when={category}>
                    <div data-slot="list-header">{category}</div>
                  </Show>
                  <div data-slot="list-items">
                    <Show when={range()}>{spacer(start)}</Show>
                    <For each={drawn()}>
                      {(item, index) => {
                        const last = () => start() + index() === items().length - 1
                        return (
                          <Row item={item} dividerAfter={!last() || (lastGroup() && local.add !== undefined)} />
                        )
                      }}
                    </For>
                    <Show when={range()}>{spacer(() => items().length - (range()?.end ?? 0))}</Show>
                    <Show when={lastGroup() && local.add}>
                      <AddRow />
                    </Show>
                  </div>
                </div>
              )
            }}
          </For>
          <Show when={list.grouped().length === 0 && local.add}>
            <div data-slot="list-group">
              <div data-slot="list-items">
                <AddRow />
              </div>
            </div>
          </Show>
        </Show>
      </div>
    </div>
  )
}
