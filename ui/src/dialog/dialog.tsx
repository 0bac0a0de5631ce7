import { Dialog as Kobalte } from "@kobalte/core/dialog"
import { type ComponentProps, type JSX, Show, splitProps } from "solid-js"
import { useI18n } from "../context/i18n"
import { IconButton } from "../icon-button"
import { useDialog } from "./dialog-host"

export interface DialogProps extends Omit<ComponentProps<"div">, "title"> {
  title?: JSX.Element
  description?: JSX.Element
  /** Takes the place of the close button in the header. */
  action?: JSX.Element
  size?: "normal" | "large" | "x-large"
  /** The container's height follows the content. */
  fit?: boolean
  transition?: boolean
}

/** Focuses the first element that asks for it; otherwise the kit's own first focus applies. */
function focusAutofocus(event: Event) {
  const content = event.currentTarget instanceof Element ? event.currentTarget : undefined
  const target = content?.querySelector<HTMLElement>("[autofocus]")
  if (!target) return
  event.preventDefault()
  target.focus()
}

/** The frame of a dialog's content inside the host. */
export function Dialog(props: DialogProps) {
  const [local, rest] = splitProps(props, [
    "title",
    "description",
    "action",
    "size",
    "fit",
    "transition",
    "children",
  ])
  const dialog = useDialog()
  const i18n = useI18n()
  const hasHeader = () => local.title !== undefined || local.action !== undefined

  return (
    <div
      data-component="dialog"
      data-size={local.size ?? "normal"}
      data-fit={local.fit ? "" : undefined}
      data-transition={local.transition ? "" : undefined}
      {...rest}
    >
      <div data-slot="dialog-container">
        <Kobalte.Content
          data-slot="dialog-content"
          data-no-header={hasHeader() ? undefined : ""}
          onOpenAutoFocus={focusAutofocus}
        >
          <Show when={hasHeader()}>
            <div data-slot="dialog-header">
              <Kobalte.Title data-slot="dialog-title">{local.title}</Kobalte.Title>
              <Show
                when={local.action}
                fallback={
                  <IconButton
                    icon="close"
                    variant="ghost"
                    aria-label={i18n.t("ui.common.close")}
                    onClick={() => dialog.close()}
                  />
                }
              >
                {local.action}
              </Show>
            </div>
          </Show>
          <Show when={local.description}>
            <Kobalte.Description data-slot="dialog-description">{local.description}</Kobalte.Description>
          </Show>
          <div data-slot="dialog-body">{local.children}</div>
        </Kobalte.Content>
      </div>
    </div>
  )
}
