// `TerminalPanel`: the session page's terminal panel: a resize handle on its top edge, the tab bar
// and one view per tab (only the active one shown). Until the workspace's tabs have loaded it
// shows the names handed over from the previous view.

import { IconButton } from "@larkspan/ui/icon-button"
import { ResizeHandle } from "@larkspan/ui/resize-handle"
import { TooltipKeybind } from "@larkspan/ui/tooltip"
import { createSignal, For, onCleanup, Show } from "solid-js"
import type { LanguageValue } from "../../context/language"
import { useSettings } from "../../context/settings"
import type { TerminalValue } from "../../context/terminal"
import { SortableTerminalTab } from "./sortable-terminal-tab"
import { Terminal } from "./terminal-view"

export const PANEL_MIN_HEIGHT = 100
export const PANEL_MAX_SHARE = 0.6
export const PANEL_COLLAPSE_BELOW = 50

export interface TerminalPanelProps {
  open: boolean
  height: number
  resize: (height: number) => void
  close: () => void
  terminal: TerminalValue
  language: Pick<LanguageValue, "t">
  /** The Command context's display text of a command's keybind. */
  command: { keybind(id: string): string }
  /** Tab names shown until the workspace's tabs have loaded. */
  handoff: string[]
  /** The id of the tab being dragged, and the drag handlers; the panel moves tabs itself without them. */
  activeTerminalDraggable?: string
  onTerminalDragStart?: (id: string) => void
  onTerminalDragOver?: (id: string, overId: string) => void
  onTerminalDragEnd?: () => void
  onCloseTab?: () => void
}

function useWindowHeight() {
  const [height, setHeight] = createSignal(typeof window === "undefined" ? 800 : window.innerHeight)
  const onResize = () => setHeight(window.innerHeight)
  window.addEventListener("resize", onResize)
  onCleanup(() => window.removeEventListener("resize", onResize))
  return height
}

export function TerminalPanel(props: TerminalPanelProps) {
  const settings = useSettings()
  const windowHeight = useWindowHeight()
  const t = (key: Parameters<LanguageValue["t"]>[0], params?: Parameters<LanguageValue["t"]>[1]) =>
    props.language.t(key, params)

  // Moving tabs by dragging, when the page does not take it over.
  const [dragged, setDragged] = createSignal<string>()
  const draggedId = () => props.activeTerminalDraggable ?? dragged()
  const dragStart = (id: string) => (props.onTerminalDragStart ? props.onTerminalDragStart(id) : setDragged(id))
  const dragOver = (overId: string) => {
    const id = draggedId()
    if (!id) return
    if (props.onTerminalDragOver) return props.onTerminalDragOver(id, overId)
    const all = props.terminal.all()
    const to = all.findIndex((record) => record.id === overId)
    if (to !== -1 && id !== overId) props.terminal.move(id, to)
  }
  const dragEnd = () => (props.onTerminalDragEnd ? props.onTerminalDragEnd() : setDragged(undefined))

  const closeTab = (id: string) => {
    const last = props.terminal.all().length === 1 && props.terminal.all()[0]!.id === id
    props.terminal.close(id)
    props.onCloseTab?.()
    if (last) props.close()
  }

  return (
    <Show when={props.open}>
      <section
        id="terminal-panel"
        aria-label={t("terminal.title")}
        data-component="terminal-panel"
        class="relative flex shrink-0 flex-col border-t border-(--border-weak-base) bg-(--background-stronger)"
        style={{ height: `${props.height}px` }}
      >
        <ResizeHandle
          direction="vertical"
          edge="start"
          size={props.height}
          min={PANEL_MIN_HEIGHT}
          max={Math.max(PANEL_MIN_HEIGHT, windowHeight() * PANEL_MAX_SHARE)}
          collapseThreshold={PANEL_COLLAPSE_BELOW}
          onResize={(height) => props.resize(height)}
          onCollapse={() => props.close()}
        />
        <Show
          when={props.terminal.ready()}
          fallback={
            <div data-slot="terminal-panel-loading" class="flex min-h-0 flex-1 flex-col">
              <div class="flex h-8 items-center border-b border-(--border-weak-base)">
                <For each={props.handoff}>
                  {(name) => <span class="border-r border-(--border-weak-base) px-3 text-xs">{name}</span>}
                </For>
              </div>
              <div class="flex flex-1 items-center justify-center text-xs text-(--text-weak)">
                <span class="sr-only">
                  {t("common.loading")}
                  {t("common.loading.ellipsis")}
                </span>
                <span aria-hidden="true">{t("terminal.loading")}</span>
              </div>
            </div>
          }
        >
          <div
            role="tablist"
            data-slot="terminal-panel-tabs"
            class="flex h-8 shrink-0 items-center overflow-x-auto border-b border-(--border-weak-base)"
          >
            <For each={props.terminal.all()}>
              {(record) => (
                <SortableTerminalTab
                  terminal={record}
                  active={record.id === props.terminal.active()}
                  dragging={record.id === draggedId()}
                  t={t}
                  onSelect={(id) => props.terminal.open(id)}
                  onRename={(id, title) => props.terminal.update({ id, title })}
                  onClose={closeTab}
                  onDragStart={dragStart}
                  onDragOver={dragOver}
                  onDragEnd={dragEnd}
                />
              )}
            </For>
            <TooltipKeybind title={t("command.terminal.new")} keybind={props.command.keybind("terminal.new")}>
              <IconButton
                icon="plus-small"
                variant="ghost"
                size="small"
                data-slot="terminal-panel-new"
                aria-label={t("command.terminal.new")}
                class="mx-1"
                onClick={() => void props.terminal.new()}
              />
            </TooltipKeybind>
          </div>
          <div data-slot="terminal-panel-views" class="relative min-h-0 flex-1">
            <For each={props.terminal.all()}>
              {(record) => (
                <div
                  id={`terminal-wrapper-${record.id}`}
                  data-slot="terminal-wrapper"
                  class="absolute inset-0 px-2 pt-1"
                  hidden={record.id !== props.terminal.active()}
                >
                  <Show when={record.id} keyed>
                    {(id) => (
                      <Terminal
                        pty={record}
                        class="h-full w-full"
                        toggleKeybind={settings.keybinds.get("terminal.toggle")}
                        onSave={(update) => props.terminal.update(update)}
                        onConnectionError={() => void props.terminal.clone(id)}
                      />
                    )}
                  </Show>
                </div>
              )}
            </For>
          </div>
        </Show>
      </section>
    </Show>
  )
}
