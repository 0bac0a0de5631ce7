import {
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
import { centreRow, findRow, markStuckHeaders } from "./list-scroll"
import { ListSearch, type ListSearchOptions } from "./list-search"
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
  const select = (item: T) => local.onSelect?.(item)

  const applyFilter = (text: string) => {
    setShown(text)
    list.onInput(text)
    local.onFilter?.(text)
  }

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
        if (element) element.scrollTop = 0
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
        const row = element && findRow(element, key)
        if (element && row) centreRow(element, row)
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
        element.scrollTop = 0
        return
      }
      const row = findRow(element, key)
      if (row) centreRow(element, row)
    }),
  )

  createEffect(() => {
    const element = scroll()
    if (!element) return
    list.grouped()
    markStuckHeaders(element)
    const onScroll = () => markStuckHeaders(element)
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
      <div ref={setScroll} data-slot="list-scroll">
        <Show
          when={hasRows()}
          fallback={
            <ListEmpty
              loading={list.loading()}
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
              return (
                <div data-slot="list-group">
                  <Show when={category}>
                    <div data-slot="list-header">{category}</div>
                  </Show>
                  <div data-slot="list-items">
                    <For each={items()}>
                      {(item, index) => {
                        const last = () => index() === items().length - 1
                        return (
                          <Row item={item} dividerAfter={!last() || (lastGroup() && local.add !== undefined)} />
                        )
                      }}
                    </For>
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
