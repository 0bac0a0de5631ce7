// The popover above the editor: the "@" list of agents and files, or the "/" list of commands.
// A press inside it keeps the editor's focus and caret; the active entry follows the pointer.

import { FileIcon } from "@larkspan/ui/file-icon"
import { Icon } from "@larkspan/ui/icon"
import { Keybind } from "@larkspan/ui/keybind"
import { createEffect, For, Match, Show, Switch } from "solid-js"
import type { MentionEntry } from "./mentions"
import { splitMentionPath } from "./mentions"
import { slashBadge, type SlashEntry } from "./slash"

export interface PromptPopoverProps {
  popover: "at" | "slash" | undefined
  atFlat: readonly MentionEntry[]
  atActive: string | undefined
  atKey: (entry: MentionEntry) => string
  /** The query whose file search answered the paths listed (tests and benchmarks read it). */
  atSearched?: string
  setAtActive: (key: string) => void
  onAtSelect: (entry: MentionEntry) => void
  slashFlat: readonly SlashEntry[]
  slashActive: string | undefined
  setSlashActive: (id: string) => void
  onSlashSelect: (entry: SlashEntry) => void
  setSlashPopoverRef?: (element: HTMLDivElement) => void
  /** The key text of a command, or "" when it has none. */
  commandKeybind: (id: string) => string
  t: (key: string) => string
}

const rowClass =
  "flex w-full min-w-0 cursor-default items-center gap-2 rounded-sm px-2 py-1 text-left text-sm data-[active]:bg-(--surface-raised-base-hover)"

export function PromptPopover(props: PromptPopoverProps) {
  let scroll: HTMLDivElement | undefined

  // The active entry stays in view, moving to the nearest edge.
  createEffect(() => {
    const key = props.popover === "at" ? props.atActive : props.popover === "slash" ? props.slashActive : undefined
    if (!scroll || key === undefined) return
    const row = Array.from(scroll.querySelectorAll<HTMLElement>("[data-key]")).find((element) => element.dataset.key === key)
    row?.scrollIntoView({ block: "nearest", behavior: "smooth" })
  })

  return (
    <Show when={props.popover}>
      <div
        ref={(element) => {
          scroll = element
          props.setSlashPopoverRef?.(element)
        }}
        data-component="prompt-popover"
        data-kind={props.popover}
        data-searched={props.popover === "at" ? props.atSearched : undefined}
        class="absolute inset-x-0 bottom-full z-20 mb-1 max-h-80 overflow-y-auto rounded-md border border-(--border-base) bg-(--surface-raised-stronger-non-alpha) p-1 shadow-md"
        onMouseDown={(event) => event.preventDefault()}
      >
        <Switch>
          <Match when={props.popover === "at"}>
            <For each={props.atFlat} fallback={<Empty text={props.t("prompt.popover.emptyResults")} />}>
              {(entry) => {
                const key = () => props.atKey(entry)
                return (
                  <button
                    type="button"
                    tabIndex={-1}
                    data-slot="prompt-popover-item"
                    data-key={key()}
                    data-active={props.atActive === key() ? "" : undefined}
                    class={rowClass}
                    onMouseEnter={() => props.setAtActive(key())}
                    onClick={() => props.onAtSelect(entry)}
                  >
                    <Show
                      when={entry.type === "file" ? entry : undefined}
                      fallback={
                        <>
                          <Icon name="brain" size="small" class="shrink-0" />
                          <span class="truncate">@{entry.display}</span>
                        </>
                      }
                    >
                      {(file) => {
                        const parts = () => splitMentionPath(file().path)
                        return (
                          <>
                            <FileIcon node={{ path: file().path, type: "file" }} class="size-4 shrink-0" />
                            <span class="truncate">
                              <span class="text-(--text-weak)">{parts().dir}</span>
                              {parts().name}
                            </span>
                          </>
                        )
                      }}
                    </Show>
                  </button>
                )
              }}
            </For>
          </Match>
          <Match when={props.popover === "slash"}>
            <For each={props.slashFlat} fallback={<Empty text={props.t("prompt.popover.emptyCommands")} />}>
              {(entry) => {
                const badge = () => slashBadge(entry)
                const keybind = () => props.commandKeybind(entry.id)
                return (
                  <button
                    type="button"
                    tabIndex={-1}
                    data-slot="prompt-popover-item"
                    data-key={entry.id}
                    data-active={props.slashActive === entry.id ? "" : undefined}
                    class={rowClass}
                    onMouseEnter={() => props.setSlashActive(entry.id)}
                    onClick={() => props.onSlashSelect(entry)}
                  >
                    <span class="shrink-0 font-medium">/{entry.trigger}</span>
                    <Show when={entry.description}>
                      <span class="truncate text-(--text-weak)">{entry.description}</span>
                    </Show>
                    <span class="ml-auto flex shrink-0 items-center gap-1">
                      <Show when={badge()}>
                        {(kind) => (
                          <span data-slot="prompt-slash-badge" class="rounded-sm border border-(--border-base) px-1 text-xs text-(--text-weak)">
                            {props.t(`prompt.slash.badge.${kind()}`)}
                          </span>
                        )}
                      </Show>
                      <Show when={keybind()}>
                        <Keybind>{keybind()}</Keybind>
                      </Show>
                    </span>
                  </button>
                )
              }}
            </For>
          </Match>
        </Switch>
      </div>
    </Show>
  )
}

function Empty(props: { text: string }) {
  return <div class="px-2 py-1 text-sm text-(--text-weak)">{props.text}</div>
}
