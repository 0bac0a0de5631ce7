// `FileTree`: the project's folders and files, listed lazily as folders open, with the kind of
// change marked on changed files and their folders. Files open by a click and can be dragged
// into the prompt. The open folders' entries form one flat list of which only the rows in the
// scroll area's view (plus a margin) are drawn, so a folder of thousands of entries costs a few
// dozen rows; the rows share one tooltip.

import { warmWorkerPool } from "@larkspan/ui/code"
import { FileIcon } from "@larkspan/ui/file-icon"
import { Icon } from "@larkspan/ui/icon"
import { type Accessor, createEffect, createMemo, createSignal, For, onCleanup, onMount, Show } from "solid-js"
import { useFile } from "../../context/file"
import { FILE_TREE_DRAG_TYPE } from "../prompt/attachments"
import type { FileNode } from "../../sdk"
import { badge, type ChangeKind, computeMarks, dragData, indent, KIND_COLOR, nameColor } from "./tree-model"
import { type FlatTree, flattenTree, type TreeRow, type TreeViewport, visibleRows } from "./tree-rows"
import { scrollParent } from "./scroll-parent"
import { createTreeTooltip } from "./tree-tooltip"

export interface FileTreeProps {
  path: string
  level?: number
  modified?: readonly string[]
  kinds?: ReadonlyMap<string, ChangeKind>
  onFileClick?: (node: FileNode) => void
}

/** A row is 24 pixels high with 2 pixels below it. */
const ROW_HEIGHT = 24
const ROW_PITCH = ROW_HEIGHT + 2
/** Rows drawn beyond each edge of the view, so that a fast scroll does not show a blank edge. */
const OVERSCAN = 12

export function FileTree(props: FileTreeProps) {
  const file = useFile()
  const level = () => props.level ?? 0
  const marks = createMemo(() => computeMarks(props.modified, props.kinds))
  const flat = createMemo<FlatTree>(() =>
    flattenTree({ childPaths: file.tree.childPaths, expanded: file.tree.expandedDirs() }, props.path, level()),
  )

  // A file opened from the tree draws its first rows once the highlighter is loaded: load it early.
  onMount(() => onCleanup(warmWorkerPool()))

  // The root and every open folder shown are listed when their listing is neither loaded nor
  // loading. One that failed waits for the folder to be opened again: listing it again at once
  // would repeat the failure and its toast without end.
  createEffect(() => {
    for (const dir of flat().open) {
      const state = file.tree.state(dir)
      if (!state?.loaded && !state?.loading && !state?.error) void file.tree.list(dir)
    }
  })

  const tooltip = createTreeTooltip({ node: (path) => file.tree.node(path), kind: (path) => props.kinds?.get(path) })

  let element!: HTMLDivElement
  const [viewport, setViewport] = createSignal<TreeViewport>({ scrollTop: 0, viewportHeight: 0, offset: 0 }, {
    equals: (a, b) => a.scrollTop === b.scrollTop && a.viewportHeight === b.viewportHeight && a.offset === b.offset,
  })
  const range = createMemo(() => visibleRows(flat().rows.length, viewport(), ROW_PITCH, OVERSCAN), undefined, {
    equals: (a, b) => a.start === b.start && a.end === b.end,
  })
  const drawn = createMemo(() =>
    flat()
      .rows.slice(range().start, range().end)
      .map((row) => row.path),
  )
  const height = () => Math.max(0, flat().rows.length * ROW_PITCH - (ROW_PITCH - ROW_HEIGHT))

  onMount(() => {
    const scroller = scrollParent(element)
    let offset = 0
    const measure = (layout: boolean) => {
      if (layout && scroller) {
        offset = element.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop
      }
      setViewport({
        scrollTop: scroller?.scrollTop ?? 0,
        // Before layout (or with no scroll area) the window's height stands for the view's.
        viewportHeight: scroller?.clientHeight || window.innerHeight,
        offset,
      })
    }
    measure(true)
    if (!scroller) return
    const onScroll = () => {
      tooltip.hide()
      measure(false)
    }
    scroller.addEventListener("scroll", onScroll, { passive: true })
    onCleanup(() => scroller.removeEventListener("scroll", onScroll))
    if (typeof ResizeObserver === "undefined") return
    const observer = new ResizeObserver(() => measure(true))
    observer.observe(scroller)
    onCleanup(() => observer.disconnect())
  })

  return (
    <div
      ref={element}
      data-component="file-tree"
      data-level={level()}
      data-rows={flat().rows.length}
      class="group/tree relative"
      // Its height is set here, so rows drawn and removed while scrolling lay out nothing outside it.
      style={{ height: `${height()}px`, contain: "size layout" }}
    >
      <div
        data-slot="file-tree-rows"
        class="flex flex-col gap-0.5"
        style={{ transform: `translateY(${range().start * ROW_PITCH}px)` }}
        {...tooltip.handlers}
      >
        <For each={drawn()}>
          {(path) => {
            const row = createMemo<TreeRow | undefined>((previous) => {
              const tree = flat()
              const index = tree.index.get(path)
              // A row leaving the list keeps its last place until it is removed.
              return index === undefined ? previous : tree.rows[index]
            })
            return (
              <Show when={row()}>
                {(current) => (
                  <TreeItem
                    row={current}
                    root={level()}
                    depths={flat().depths}
                    kinds={props.kinds}
                    marks={marks()}
                    describedBy={tooltip.describes(path) ? tooltip.id : undefined}
                    onFileClick={props.onFileClick}
                  />
                )}
              </Show>
            )
          }}
        </For>
      </div>
      {tooltip.view()}
    </div>
  )
}

interface TreeItemProps {
  row: Accessor<TreeRow>
  /** The tree's outermost level. */
  root: number
  depths: ReadonlyMap<string, number>
  kinds: ReadonlyMap<string, ChangeKind> | undefined
  marks: Set<string> | undefined
  /** The shared tooltip's id while it describes this row. */
  describedBy: string | undefined
  onFileClick?: (node: FileNode) => void
}

/**
 * One drawn row with the guide lines of the open folders it sits in: together they draw each
 * folder's line down its entries. A guide shows while the tree is hovered, at full strength for
 * the innermost open folders and at half strength otherwise.
 */
function TreeItem(props: TreeItemProps) {
  const file = useFile()
  return (
    <Show when={file.tree.node(props.row().path)}>
      {(node) => (
        <div data-slot="file-tree-item" class="relative">
          <For each={props.row().ancestors}>
            {(dir, position) => {
              const dirLevel = () => props.root + position()
              return (
                <div
                  data-slot="file-tree-guide"
                  class="pointer-events-none absolute top-0 -bottom-0.5 w-px bg-(--border-weak-base) opacity-0"
                  classList={{
                    "group-hover/tree:opacity-100": props.depths.get(dir) === dirLevel() + 1,
                    "group-hover/tree:opacity-50": props.depths.get(dir) !== dirLevel() + 1,
                  }}
                  style={{ left: `${indent(dirLevel(), "directory") + 8}px` }}
                />
              )
            }}
          </For>
          <NodeRow
            node={node()}
            level={props.row().level}
            kind={props.kinds?.get(node().path)}
            marks={props.marks}
            describedBy={props.describedBy}
            onClick={() => props.onFileClick?.(node())}
          />
        </div>
      )}
    </Show>
  )
}

interface NodeRowProps {
  node: FileNode
  level: number
  kind: ChangeKind | undefined
  marks: Set<string> | undefined
  describedBy: string | undefined
  onClick?: () => void
}

function NodeRow(props: NodeRowProps) {
  const file = useFile()
  const marked = () => !!props.kind && !!props.marks?.has(props.node.path)
  const expanded = () => !!file.tree.state(props.node.path)?.expanded
  const isFile = () => props.node.type === "file"
  const toggle = () => (expanded() ? file.tree.collapse(props.node.path) : void file.tree.expand(props.node.path))

  const onDragStart = (event: DragEvent) => {
    const transfer = event.dataTransfer
    if (!transfer) return
    const data = dragData(props.node.path)
    transfer.setData("text/plain", data["text/plain"])
    transfer.setData("text/uri-list", data["text/uri-list"])
    // Marks the drag as the application's own, so that the prompt makes a pill of its text.
    transfer.setData(FILE_TREE_DRAG_TYPE, props.node.path)
    transfer.effectAllowed = "copy"
    const image = document.createElement("div")
    image.setAttribute("data-slot", "file-tree-drag-image")
    image.className = "flex items-center gap-1 rounded px-2 py-1 text-xs bg-(--surface-raised-base)"
    image.style.cssText = "position: absolute; top: -1000px; left: 0"
    const icon = (event.currentTarget as HTMLElement).querySelector("[data-component=file-icon], [data-slot=file-tree-chevron]")
    if (icon) image.append(icon.cloneNode(true))
    image.append(document.createTextNode(props.node.name))
    document.body.append(image)
    transfer.setDragImage(image, 0, 12)
    setTimeout(() => image.remove(), 0)
  }

  const contents = () => (
    <>
      <Show
        when={isFile()}
        fallback={
          <span data-slot="file-tree-chevron" class="flex size-4 shrink-0 items-center justify-center">
            <Icon name={expanded() ? "chevron-down" : "chevron-right"} size="small" />
          </span>
        }
      >
        <span class="size-4 shrink-0" />
        <FileIcon node={props.node} class="size-4 shrink-0" />
      </Show>
      <span
        data-slot="file-tree-name"
        class="min-w-0 flex-1 truncate text-left"
        style={{ color: nameColor(props.node, props.kind, !!props.marks?.has(props.node.path)) }}
      >
        {props.node.name}
      </span>
      <Show when={marked() && props.kind}>
        {(kind) => (
          <Show
            when={isFile()}
            fallback={
              <span data-slot="file-tree-badge" class="mr-1 size-1.5 shrink-0 rounded-full" style={{ background: KIND_COLOR[kind()] }} />
            }
          >
            <span data-slot="file-tree-badge" class="mr-1 shrink-0 text-xs font-medium" style={{ color: KIND_COLOR[kind()] }}>
              {badge(kind())}
            </span>
          </Show>
        )}
      </Show>
    </>
  )

  const rowClass =
    "flex h-6 w-full items-center gap-1 rounded-md pr-1 text-sm hover:bg-(--surface-raised-base-hover) active:bg-(--surface-raised-base-active)"

  return (
    <Show
      when={isFile()}
      fallback={
        <div
          data-slot="file-tree-node"
          data-type="directory"
          data-path={props.node.path}
          class={rowClass}
          role="button"
          tabIndex={0}
          aria-expanded={expanded()}
          aria-describedby={props.describedBy}
          style={{ "padding-left": `${indent(props.level, "directory")}px` }}
          draggable={true}
          onDragStart={onDragStart}
          onClick={toggle}
          onKeyDown={(event) => {
            if (event.key !== "Enter" && event.key !== " ") return
            event.preventDefault()
            toggle()
          }}
        >
          {contents()}
        </div>
      }
    >
      <button
        type="button"
        data-slot="file-tree-node"
        data-type="file"
        data-path={props.node.path}
        class={rowClass}
        aria-describedby={props.describedBy}
        style={{ "padding-left": `${indent(props.level, "file")}px` }}
        draggable={true}
        onDragStart={onDragStart}
        onClick={() => props.onClick?.()}
      >
        {contents()}
      </button>
    </Show>
  )
}
