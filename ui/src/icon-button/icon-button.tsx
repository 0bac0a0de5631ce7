import { Button as Kobalte } from "@kobalte/core/button"
import { type ComponentProps, splitProps } from "solid-js"
import type { ButtonSize, ButtonVariant } from "../button"
import { Icon, type IconSize } from "../icon"

export interface IconButtonProps extends ComponentProps<"button"> {
  icon: string
  variant?: ButtonVariant
  size?: ButtonSize
  /** Default: "normal" for a "large" button, "small" otherwise. */
  iconSize?: IconSize
}

export function IconButton(props: IconButtonProps) {
  const [local, rest] = splitProps(props, ["icon", "variant", "size", "iconSize"])
  const size = () => local.size ?? "normal"
  return (
    <Kobalte data-component="icon-button" data-size={size()} data-variant={local.variant ?? "secondary"} {...rest}>
      <Icon name={local.icon} size={local.iconSize ?? (size() === "large" ? "normal" : "small")} />
    </Kobalte>
  )
}
