// One tooltip for the whole tree, shown beside the row it describes. A tooltip per row would give
// every drawn row its own popup machinery, built again for each row that scrolls into view; one
// shared element costs the tree nothing until a row is hovered or focused.

import { createSelector, createSignal, type JSX, onCleanup, Show } from "solid-js"
import { Portal } from "solid-js/web"
import type { FileNode } from "../../sdk"
import { type ChangeKind, parentLabel } from "./tree-model"

/** Hovering a row this long shows its tooltip. */
export const TOOLTIP_DELAY_MS = 2000
/** Between the row and its tooltip, in pixels. */
const GUTTER = 4
const MAX_WIDTH = 480
const ROW_SELECTOR = "[data-slot=file-tree-node]"

// The texts are fixed English.
const KIND_LABEL: Record<ChangeKind, string> = { add: "Additions", del: "Deletions", mix: "Modifications" }

interface Shown {
  path: string
  /** Where the tooltip's top-left corner goes, or, when there is no room below the row, its bottom-left. */
  left: number
  top?: number
  bottom?: number
}

export interface TreeTooltipOptions {
  node: (path: string) => FileNode | undefined
  kind: (path: string) => ChangeKind | undefined
}

export interface TreeTooltip {
  /** Handlers for the element holding the rows: hover, focus and presses are followed there. */
  handlers: {
    onPointerOver: (event: PointerEvent) => void
    onPointerOut: (event: PointerEvent) => void
    onPointerDown: () => void
    onFocusIn: (event: FocusEvent) => void
    onFocusOut: (event: FocusEvent) => void
  }
  /** Hides the tooltip: its row moved (a scroll) or went away. */
  hide: () => void
  /** Whether the row of a path is the one described, for its `aria-describedby`. */
  describes: (path: string) => boolean
  id: string
  view: () => JSX.Element
}

let count = 0

function rowOf(target: EventTarget | null): HTMLElement | undefined {
  return target instanceof Element ? (target.closest<HTMLElement>(ROW_SELECTOR) ?? undefined) : undefined
}

/** Whether focus came from the keyboard (a click's focus opens no tooltip). */
function focusVisible(element: Element): boolean {
  try {
    return element.matches(":focus-visible")
  } catch {
    return false
  }
}

function place(row: HTMLElement, path: string): Shown {
  const box = row.getBoundingClientRect()
  const left = Math.max(0, Math.min(box.left, window.innerWidth - Math.min(MAX_WIDTH, window.innerWidth)))
  // A row near the window's bottom gets its tooltip above it instead.
  if (box.bottom + GUTTER + box.height > window.innerHeight) return { path, left, bottom: window.innerHeight - box.top + GUTTER }
  return { path, left, top: box.bottom + GUTTER }
}

export function createTreeTooltip(options: TreeTooltipOptions): TreeTooltip {
  const id = `file-tree-tooltip-${++count}`
  const [shown, setShown] = createSignal<Shown>()
  const describes = createSelector(() => shown()?.path)
  let pending: ReturnType<typeof setTimeout> | undefined
  let hovered: HTMLElement | undefined
  let focused = false

  const cancel = () => {
    if (pending !== undefined) clearTimeout(pending)
    pending = undefined
  }
  const hide = () => {
    cancel()
    hovered = undefined
    focused = false
    setShown(undefined)
  }
  const show = (row: HTMLElement) => {
    const path = row.dataset.path
    if (path !== undefined && row.isConnected) setShown(place(row, path))
  }
  onCleanup(cancel)

  const handlers: TreeTooltip["handlers"] = {
    onPointerOver(event) {
      const row = rowOf(event.target)
      if (!row || row === hovered) return
      hide()
      hovered = row
      pending = setTimeout(() => {
        pending = undefined
        if (hovered === row) show(row)
      }, TOOLTIP_DELAY_MS)
    },
    onPointerOut(event) {
      if (!hovered || hovered.contains(event.relatedTarget as Node | null)) return
      hide()
    },
    onPointerDown: hide,
    onFocusIn(event) {
      const row = rowOf(event.target)
      if (!row || !focusVisible(row)) return
      hide()
      focused = true
      show(row)
    },
    onFocusOut() {
      // A row left by the keyboard takes its tooltip along; one shown for the pointer stays.
      if (focused) hide()
    },
  }

  const view = () => (
    <Show when={shown()}>
      {(current) => (
        <Show when={options.node(current().path)}>
          {(node) => (
            <Portal>
              <div
                id={id}
                role="tooltip"
                data-component="tooltip"
                data-placement={current().top === undefined ? "top-start" : "bottom-start"}
                class="max-w-[480px]"
                style={{
                  position: "fixed",
                  left: `${current().left}px`,
                  top: current().top === undefined ? undefined : `${current().top}px`,
                  bottom: current().bottom === undefined ? undefined : `${current().bottom}px`,
                }}
              >
                <span data-slot="file-tree-tooltip" class="flex max-w-[480px] items-center gap-1 text-xs">
                  <Show when={parentLabel(node().path)}>
                    {(parent) => (
                      <span class="min-w-0 truncate text-(--text-weak)" dir="rtl">
                        <bdi>{parent()}</bdi>
                      </span>
                    )}
                  </Show>
                  <span class="shrink-0">{node().name}</span>
                  <Show when={options.kind(node().path)}>{(kind) => <span class="shrink-0">• {KIND_LABEL[kind()]}</span>}</Show>
                  <Show when={node().type !== "file" && node().ignored}>
                    <span class="shrink-0">• Ignored</span>
                  </Show>
                </span>
              </div>
            </Portal>
          )}
        </Show>
      )}
    </Show>
  )

  return { handlers, hide, describes, id, view }
}
