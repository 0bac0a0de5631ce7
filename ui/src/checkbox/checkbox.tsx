import { Checkbox as Kobalte, type CheckboxRootProps } from "@kobalte/core/checkbox"
import { type JSX, Show, splitProps } from "solid-js"

export interface CheckboxProps extends Omit<CheckboxRootProps, "children"> {
  label?: JSX.Element
  hideLabel?: boolean
  description?: JSX.Element
  error?: JSX.Element
  /** Drawn in place of the check mark. */
  icon?: JSX.Element
  class?: string
  classList?: Record<string, boolean | undefined>
}

const CheckMark = () => (
  <svg viewBox="0 0 12 12" width="12" height="12" fill="none" aria-hidden="true">
    <path d="M3 6.5L5 8.5L9 3.5" stroke="currentColor" stroke-width="1.5" stroke-linecap="square" />
  </svg>
)

export function Checkbox(props: CheckboxProps) {
  const [local, rest] = splitProps(props, ["label", "hideLabel", "description", "error", "icon"])
  return (
    <Kobalte data-component="checkbox" {...rest}>
      <Kobalte.Input data-slot="checkbox-checkbox-input" />
      <Kobalte.Control data-slot="checkbox-checkbox-control">
        <Kobalte.Indicator data-slot="checkbox-checkbox-indicator">{local.icon ?? <CheckMark />}</Kobalte.Indicator>
      </Kobalte.Control>
      <div data-slot="checkbox-checkbox-content">
        <Show when={local.label}>
          <Kobalte.Label data-slot="checkbox-checkbox-label" data-hidden={local.hideLabel ? "" : undefined}>
            {local.label}
          </Kobalte.Label>
        </Show>
        <Show when={local.description}>
          <Kobalte.Description data-slot="checkbox-checkbox-description">{local.description}</Kobalte.Description>
        </Show>
        <Kobalte.ErrorMessage data-slot="checkbox-checkbox-error">{local.error}</Kobalte.ErrorMessage>
      </div>
    </Kobalte>
  )
}
