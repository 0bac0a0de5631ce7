// `SortableTerminalTab`: one tab of the terminal panel. Click focuses its terminal; double-click
// or "Rename" edits its title in place; the close button and "Close" close it; it can be dragged
// to another place.

import { ContextMenu } from "@kobalte/core/context-menu"
import { IconButton } from "@larkspan/ui/icon-button"
import { createSignal, Show } from "solid-js"
import type { LanguageValue } from "../../context/language"
import type { TerminalRecord } from "../../context/terminal"
import { terminalTabLabel } from "./label"
import { BLUR_SAVE_DELAY_MS, isComposingEnter, titleToSave } from "./title-edit"

export interface SortableTerminalTabProps {
  terminal: TerminalRecord
  active: boolean
  dragging: boolean
  t: LanguageValue["t"]
  onSelect: (id: string) => void
  onRename: (id: string, title: string) => void
  onClose: (id: string) => void
  onDragStart: (id: string) => void
  onDragOver: (id: string) => void
  onDragEnd: () => void
}

export function SortableTerminalTab(props: SortableTerminalTabProps) {
  const [editing, setEditing] = createSignal(false)
  const label = () =>
    terminalTabLabel({ title: props.terminal.title, titleNumber: props.terminal.titleNumber, t: props.t })

  let focusedAt = 0
  let cancelled = false
  const startEditing = () => {
    cancelled = false
    setEditing(true)
  }
  const finish = (input: HTMLInputElement) => {
    if (!editing()) return
    setEditing(false)
    if (cancelled) return
    const title = titleToSave(input.value, props.terminal.title)
    if (title !== undefined) props.onRename(props.terminal.id, title)
  }

  return (
    <ContextMenu>
      <ContextMenu.Trigger
        as="div"
        role="tab"
        data-component="terminal-tab"
        data-active={props.active ? "" : undefined}
        data-dragging={props.dragging ? "" : undefined}
        data-terminal-id={props.terminal.id}
        aria-selected={props.active}
        tabIndex={props.active ? 0 : -1}
        draggable={!editing()}
        class="group flex h-8 shrink-0 cursor-default items-center gap-1 border-r border-(--border-weak-base) pr-1 pl-3 text-xs select-none data-active:bg-(--surface-raised-base) data-dragging:opacity-50"
        onClick={() => props.onSelect(props.terminal.id)}
        onDragStart={(event: DragEvent) => {
          event.dataTransfer?.setData("text/plain", props.terminal.id)
          if (event.dataTransfer) event.dataTransfer.effectAllowed = "move"
          props.onDragStart(props.terminal.id)
        }}
        onDragOver={(event: DragEvent) => {
          event.preventDefault()
          props.onDragOver(props.terminal.id)
        }}
        onDrop={(event: DragEvent) => event.preventDefault()}
        onDragEnd={() => props.onDragEnd()}
      >
        <Show
          when={editing()}
          fallback={
            <span data-slot="terminal-tab-label" class="max-w-40 truncate" onDblClick={startEditing}>
              {label()}
            </span>
          }
        >
          <input
            data-slot="terminal-tab-title-input"
            class="w-32 rounded-sm bg-(--input-base) px-1 text-xs outline-none"
            value={props.terminal.title}
            ref={(input) => {
              queueMicrotask(() => {
                input.focus()
                input.select()
                focusedAt = performance.now()
              })
            }}
            onClick={(event) => event.stopPropagation()}
            onKeyDown={(event) => {
              event.stopPropagation()
              if (isComposingEnter(event)) return
              if (event.key === "Enter") {
                event.preventDefault()
                finish(event.currentTarget)
              } else if (event.key === "Escape") {
                event.preventDefault()
                cancelled = true
                setEditing(false)
              }
            }}
            onBlur={(event) => {
              if (performance.now() - focusedAt < BLUR_SAVE_DELAY_MS) {
                const input = event.currentTarget
                queueMicrotask(() => editing() && input.isConnected && input.focus())
                return
              }
              finish(event.currentTarget)
            }}
          />
        </Show>
        <IconButton
          icon="close-small"
          variant="ghost"
          size="small"
          data-slot="terminal-tab-close"
          aria-label={props.t("terminal.close")}
          class="opacity-60 group-hover:opacity-100"
          onClick={(event: MouseEvent) => {
            event.stopPropagation()
            props.onClose(props.terminal.id)
          }}
        />
      </ContextMenu.Trigger>
      <ContextMenu.Portal>
        <ContextMenu.Content data-component="dropdown-menu-content">
          <ContextMenu.Item data-slot="dropdown-menu-item" onSelect={startEditing}>
            <ContextMenu.ItemLabel data-slot="dropdown-menu-item-label">{props.t("common.rename")}</ContextMenu.ItemLabel>
          </ContextMenu.Item>
          <ContextMenu.Item data-slot="dropdown-menu-item" onSelect={() => props.onClose(props.terminal.id)}>
            <ContextMenu.ItemLabel data-slot="dropdown-menu-item-label">{props.t("common.close")}</ContextMenu.ItemLabel>
          </ContextMenu.Item>
        </ContextMenu.Content>
      </ContextMenu.Portal>
    </ContextMenu>
  )
}
