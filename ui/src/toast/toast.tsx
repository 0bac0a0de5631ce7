import { Toast as Kobalte, toaster } from "@kobalte/core/toast"
import { For, Show } from "solid-js"
import { useI18n } from "../context/i18n"
import { Icon } from "../icon"
import { IconButton } from "../icon-button"

export type ToastVariant = "default" | "success" | "error"

export interface ToastAction {
  label: string
  onClick: () => void
}

export interface ToastOptions {
  title?: string
  description?: string
  /** An icon name. */
  icon?: string
  variant?: ToastVariant
  /** Milliseconds on screen; the region's default when absent. */
  duration?: number
  /** Never closes by itself. */
  persistent?: boolean
  actions?: ToastAction[]
}

/** One toast of the region. Its texts are always drawn as text. */
export function Toast(props: ToastOptions & { toastId: number }) {
  const i18n = useI18n()
  return (
    <Kobalte
      toastId={props.toastId}
      duration={props.duration}
      persistent={props.persistent}
      data-component="toast"
      data-variant={props.variant ?? "default"}
    >
      <Show when={props.icon}>{(name) => <Icon data-slot="toast-icon" name={name()} />}</Show>
      <div data-slot="toast-content">
        <Show when={props.title}>
          <Kobalte.Title data-slot="toast-title">{props.title}</Kobalte.Title>
        </Show>
        <Show when={props.description}>
          <Kobalte.Description data-slot="toast-description">{props.description}</Kobalte.Description>
        </Show>
        <Show when={props.actions?.length}>
          <div data-slot="toast-actions">
            <For each={props.actions}>
              {(action) => (
                <button
                  type="button"
                  data-slot="toast-action"
                  onClick={() => {
                    action.onClick()
                    toaster.dismiss(props.toastId)
                  }}
                >
                  {action.label}
                </button>
              )}
            </For>
          </div>
        </Show>
      </div>
      <Kobalte.CloseButton
        as={IconButton}
        icon="close"
        variant="ghost"
        data-slot="toast-close-button"
        aria-label={i18n.t("ui.common.dismiss")}
      />
      <Kobalte.ProgressTrack data-slot="toast-progress-track">
        <Kobalte.ProgressFill data-slot="toast-progress-fill" />
      </Kobalte.ProgressTrack>
    </Kobalte>
  )
}

/**
 * Shows a toast, from a text (its description) or from options, and returns its number.
 * Toasts wait in order; the region shows the first three.
 */
export function showToast(input: string | ToastOptions): number {
  const options = typeof input === "string" ? { description: input } : input
  return toaster.show((props) => <Toast {...options} toastId={props.toastId} />)
}

/** The underlying toaster: `show`, `update`, `promise`, `dismiss` and `clear`. */
export { toaster }
