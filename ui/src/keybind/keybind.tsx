import type { ComponentProps } from "solid-js"

/** A shortcut text, such as "⌘K". */
export function Keybind(props: ComponentProps<"span">) {
  return <span data-component="keybind" {...props} />
}
