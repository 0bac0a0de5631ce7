import { type ComponentProps, splitProps } from "solid-js"
import { icons } from "./icons"

export type IconSize = "normal" | "small" | "medium" | "large"

export interface IconProps extends ComponentProps<"span"> {
  /** A name from the icon table; a name it lacks draws an empty icon. */
  name: string
  size?: IconSize
}

function drawing(name: string): string {
  return Object.hasOwn(icons, name) ? icons[name as keyof typeof icons] : ""
}

export function Icon(props: IconProps) {
  const [local, rest] = splitProps(props, ["name", "size"])
  return (
    <span data-component="icon" data-size={local.size ?? "normal"} {...rest}>
      {/* The table is the kit's own static markup, never text from outside. */}
      <svg data-slot="icon-svg" viewBox="0 0 20 20" fill="none" aria-hidden="true" innerHTML={drawing(local.name)} />
    </span>
  )
}
