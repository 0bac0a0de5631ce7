import { Button as Kobalte } from "@kobalte/core/button"
import { type ComponentProps, Show, splitProps } from "solid-js"
import { Icon } from "../icon"

export type ButtonSize = "normal" | "small" | "large"
export type ButtonVariant = "secondary" | "primary" | "ghost"

export interface ButtonProps extends ComponentProps<"button"> {
  variant?: ButtonVariant
  size?: ButtonSize
  /** An icon drawn at size "small" before the children. */
  icon?: string
}

export function Button(props: ButtonProps) {
  const [local, rest] = splitProps(props, ["variant", "size", "icon", "children"])
  return (
    <Kobalte
      data-component="button"
      data-size={local.size ?? "normal"}
      data-variant={local.variant ?? "secondary"}
      data-icon={local.icon}
      {...rest}
    >
      <Show when={local.icon}>{(name) => <Icon name={name()} size="small" />}</Show>
      {local.children}
    </Kobalte>
  )
}
