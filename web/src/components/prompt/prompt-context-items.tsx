// The row of chips above the editor: the files and review comments that travel with the prompt.

import { FileIcon } from "@larkspan/ui/file-icon"
import { IconButton } from "@larkspan/ui/icon-button"
import { getDirectory, getFilename, getFilenameTruncated } from "@larkspan/ui/text"
import { Tooltip } from "@larkspan/ui/tooltip"
import { For, Show } from "solid-js"
import type { KeyedContextItem } from "../../context/prompt/types"
import { CHIP_NAME_LIMIT, CHIP_TOOLTIP_DELAY_MS, chipSelection } from "./context-items"

export interface PromptContextItemsProps {
  items: readonly KeyedContextItem[]
  /** Whether a chip's comment is the active one. */
  active: (item: KeyedContextItem) => boolean
  openComment: (item: KeyedContextItem) => void
  remove: (item: KeyedContextItem) => void
  t: (key: string) => string
}

export function PromptContextItems(props: PromptContextItemsProps) {
  return (
    <Show when={props.items.length > 0}>
      <div data-component="prompt-context-items" class="flex gap-1.5 overflow-x-auto px-2 pt-2">
        <For each={props.items}>
          {(item) => (
            <Tooltip
              openDelay={CHIP_TOOLTIP_DELAY_MS}
              value={
                <span>
                  <span class="text-(--text-weak)">{getDirectory(item.path)}</span>
                  {getFilename(item.path)}
                </span>
              }
            >
              <div
                data-slot="prompt-context-item"
                data-key={item.key}
                data-comment={item.commentID}
                data-active={props.active(item) ? "" : undefined}
                class="flex max-w-60 shrink-0 flex-col rounded-sm border border-(--border-base) px-1.5 py-0.5 text-xs data-[active]:border-(--border-info-base) data-[active]:bg-(--surface-info-base)"
                classList={{ "cursor-pointer": !!item.commentID }}
                onClick={() => props.openComment(item)}
              >
                <div class="flex items-center gap-1">
                  <FileIcon node={{ path: item.path, type: "file" }} class="size-3.5 shrink-0" />
                  <span data-slot="prompt-context-name" class="whitespace-nowrap">
                    {getFilenameTruncated(item.path, CHIP_NAME_LIMIT)}
                    <span class="text-(--text-weak)">{chipSelection(item)}</span>
                  </span>
                  <IconButton
                    type="button"
                    icon="close"
                    size="small"
                    variant="ghost"
                    data-action="prompt-context-remove"
                    aria-label={props.t("prompt.context.removeFile")}
                    onClick={(event: MouseEvent) => {
                      event.stopPropagation()
                      props.remove(item)
                    }}
                  />
                </div>
                <Show when={item.comment}>
                  <span data-slot="prompt-context-comment" class="truncate text-(--text-weak)">
                    {item.comment}
                  </span>
                </Show>
              </div>
            </Tooltip>
          )}
        </For>
      </div>
    </Show>
  )
}
