import { Switch as Kobalte, type SwitchRootProps } from "@kobalte/core/switch"
import { type JSX, Show, splitProps } from "solid-js"

export interface SwitchProps extends Omit<SwitchRootProps, "children"> {
  label?: JSX.Element
  hideLabel?: boolean
  description?: JSX.Element
  error?: JSX.Element
  class?: string
  classList?: Record<string, boolean | undefined>
}

export function Switch(props: SwitchProps) {
  const [local, rest] = splitProps(props, ["label", "hideLabel", "description", "error"])
  return (
    <Kobalte data-component="switch" {...rest}>
      <Kobalte.Input data-slot="switch-input" />
      <Show when={local.label}>
        <Kobalte.Label data-slot="switch-label" data-hidden={local.hideLabel ? "" : undefined}>
          {local.label}
        </Kobalte.Label>
      </Show>
      <Show when={local.description}>
        <Kobalte.Description data-slot="switch-description">{local.description}</Kobalte.Description>
      </Show>
      <Kobalte.ErrorMessage data-slot="switch-error">{local.error}</Kobalte.ErrorMessage>
      <Kobalte.Control data-slot="switch-control">
        <Kobalte.Thumb data-slot="switch-thumb" />
      </Kobalte.Control>
    </Kobalte>
  )
}
