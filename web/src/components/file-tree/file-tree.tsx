// `FileTree`: the project's folders and files, listed lazily as folders open, with the kind of
// change marked on changed files and their folders. Files open by a click and can be dragged
// into the prompt. The level-0 tree computes marks and depths once and hands them down.

import { warmWorkerPool } from "@larkspan/ui/code"
import { Collapsible } from "@larkspan/ui/collapsible"
import { FileIcon } from "@larkspan/ui/file-icon"
import { Icon } from "@larkspan/ui/icon"
import { Tooltip } from "@larkspan/ui/tooltip"
import { createEffect, createMemo, For, type JSX, Match, onCleanup, onMount, Show, Switch } from "solid-js"
import { useFile } from "../../context/file"
import { FILE_TREE_DRAG_TYPE } from "../prompt/attachments"
import type { FileNode } from "../../sdk"
import {
  badge,
  type ChangeKind,
  computeDepths,
  computeMarks,
  dragData,
  indent,
  KIND_COLOR,
  nameColor,
  parentLabel,
} from "./tree-model"

export interface FileTreeProps {
  path: string
  level?: number
  modified?: readonly string[]
  kinds?: ReadonlyMap<string, ChangeKind>
  onFileClick?: (node: FileNode) => void
  /** Handed down from level 0. */
  _marks?: Set<string>
  _depths?: Map<string, number>
}

const TOOLTIP_DELAY_MS = 2000
// The tooltip's texts are fixed English.
const KIND_LABEL: Record<ChangeKind, string> = { add: "Additions", del: "Deletions", mix: "Modifications" }

export function FileTree(props: FileTreeProps) {
  const file = useFile()
  const level = () => props.level ?? 0
  const marks = createMemo(() => (level() === 0 ? computeMarks(props.modified, props.kinds) : props._marks))
  const depths = createMemo(() => (level() === 0 ? computeDepths(file.tree, props.path, 0) : (props._depths ?? new Map())))

  // A file opened from the tree draws its first rows once the highlighter is loaded: load it early.
  onMount(() => {
    if (level() === 0) onCleanup(warmWorkerPool())
  })

  createEffect(() => {
    const state = file.tree.state(props.path)
    const wanted = level() === 0 || state?.expanded
    if (wanted && !state?.loaded && !state?.loading) void file.tree.list(props.path)
  })

  return (
    <div
      data-component="file-tree"
      data-level={level()}
      class="flex flex-col gap-0.5"
      classList={{ "group/tree": level() === 0 }}
    >
      <For each={file.tree.children(props.path)}>
        {(node) => (
          <Switch>
            <Match when={node.type === "directory"}>
              <Collapsible
                variant="ghost"
                class="w-full"
                open={!!file.tree.state(node.path)?.expanded}
                onOpenChange={(open) => (open ? void file.tree.expand(node.path) : file.tree.collapse(node.path))}
              >
                <Collapsible.Trigger as="div" class="w-full">
                  <NodeRow node={node} level={level()} kind={props.kinds?.get(node.path)} marks={marks()} />
                </Collapsible.Trigger>
                <Collapsible.Content class="relative">
                  <div
                    data-slot="file-tree-guide"
                    class="pointer-events-none absolute top-0 bottom-0 w-px bg-(--border-weak-base) opacity-0"
                    classList={{
                      "group-hover/tree:opacity-100": depths().get(node.path) === level() + 1,
                      "group-hover/tree:opacity-50": depths().get(node.path) !== level() + 1,
                    }}
                    style={{ left: `${indent(level(), "directory") + 8}px` }}
                  />
                  <FileTree
                    path={node.path}
                    level={level() + 1}
                    modified={props.modified}
                    kinds={props.kinds}
                    onFileClick={props.onFileClick}
                    _marks={marks()}
                    _depths={depths()}
                  />
                </Collapsible.Content>
              </Collapsible>
            </Match>
            <Match when={node.type === "file"}>
              <NodeRow
                node={node}
                level={level()}
                kind={props.kinds?.get(node.path)}
                marks={marks()}
                onClick={() => props.onFileClick?.(node)}
              />
            </Match>
          </Switch>
        )}
      </For>
    </div>
  )
}

interface NodeRowProps {
  node: FileNode
  level: number
  kind: ChangeKind | undefined
  marks: Set<string> | undefined
  onClick?: () => void
}

function NodeRow(props: NodeRowProps) {
  const file = useFile()
  const marked = () => !!props.kind && !!props.marks?.has(props.node.path)
  const expanded = () => !!file.tree.state(props.node.path)?.expanded
  const isFile = () => props.node.type === "file"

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

  const tooltip = (): JSX.Element => (
    <span data-slot="file-tree-tooltip" class="flex max-w-[480px] items-center gap-1 text-xs">
      <Show when={parentLabel(props.node.path)}>
        {(parent) => (
          <span class="min-w-0 truncate text-(--text-weak)" dir="rtl">
            <bdi>{parent()}</bdi>
          </span>
        )}
      </Show>
      <span class="shrink-0">{props.node.name}</span>
      <Show when={props.kind}>{(kind) => <span class="shrink-0">• {KIND_LABEL[kind()]}</span>}</Show>
      <Show when={!isFile() && props.node.ignored}>
        <span class="shrink-0">• Ignored</span>
      </Show>
    </span>
  )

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
    <Tooltip value={tooltip()} placement="bottom-start" openDelay={TOOLTIP_DELAY_MS} contentClass="max-w-[480px]">
      <Show
        when={isFile()}
        fallback={
          <div
            data-slot="file-tree-node"
            data-type="directory"
            data-path={props.node.path}
            class={rowClass}
            style={{ "padding-left": `${indent(props.level, "directory")}px` }}
            draggable={true}
            onDragStart={onDragStart}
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
          style={{ "padding-left": `${indent(props.level, "file")}px` }}
          draggable={true}
          onDragStart={onDragStart}
          onClick={() => props.onClick?.()}
        >
          {contents()}
        </button>
      </Show>
    </Tooltip>
  )
}
