// The attachment tiles above the editor: an image's thumbnail (opening the preview) or a PDF's
// icon, the file name, and a remove button shown on hover.

import { Icon } from "@larkspan/ui/icon"
import { IconButton } from "@larkspan/ui/icon-button"
import { For, Show } from "solid-js"
import type { ImageAttachmentPart } from "../../context/prompt/types"

export interface PromptImageAttachmentsProps {
  attachments: readonly ImageAttachmentPart[]
  onOpen: (attachment: ImageAttachmentPart) => void
  onRemove: (id: string) => void
  removeLabel: string
}

export function PromptImageAttachments(props: PromptImageAttachmentsProps) {
  return (
    <Show when={props.attachments.length > 0}>
      <div data-component="prompt-image-attachments" class="flex flex-wrap gap-2 px-2 pt-2">
        <For each={props.attachments}>
          {(attachment) => (
            <div data-slot="prompt-attachment" data-filename={attachment.filename} class="group relative flex w-16 flex-col gap-0.5">
              <Show
                when={attachment.mime.startsWith("image/")}
                fallback={
                  <div class="flex size-16 items-center justify-center rounded-sm border border-(--border-base)">
                    <Icon name="folder" />
                  </div>
                }
              >
                <button type="button" class="size-16 overflow-hidden rounded-sm border border-(--border-base)" onClick={() => props.onOpen(attachment)}>
                  <img src={attachment.dataUrl} alt={attachment.filename} class="size-full object-cover" />
                </button>
              </Show>
              <span class="truncate text-xs text-(--text-weak)">{attachment.filename}</span>
              <IconButton
                type="button"
                icon="close"
                size="small"
                variant="secondary"
                data-action="prompt-attachment-remove"
                aria-label={props.removeLabel}
                class="absolute -top-1 -right-1 opacity-0 group-hover:opacity-100 focus-visible:opacity-100"
                onClick={() => props.onRemove(attachment.id)}
              />
            </div>
          )}
        </For>
      </div>
    </Show>
  )
}

export function PromptDragOverlay(props: { type: "image" | "@mention" | undefined; label: string }) {
  return (
    <Show when={props.type}>
      <div
        data-component="prompt-drag-overlay"
        class="pointer-events-none absolute inset-0 z-10 flex items-center justify-center gap-2 rounded-md bg-(--surface-raised-base)/90 text-sm"
      >
        <Icon name={props.type === "@mention" ? "link" : "photo"} />
        <span>{props.label}</span>
      </div>
    </Show>
  )
}
