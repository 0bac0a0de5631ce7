import { type JSX, splitProps } from "solid-js"
import { Tooltip, type TooltipProps } from "./tooltip"

export interface TooltipKeybindProps extends Omit<TooltipProps, "value"> {
  title: JSX.Element
  /** The shortcut text. */
  keybind: string
}

/** A tooltip that shows a title and its keyboard shortcut. */
export function TooltipKeybind(props: TooltipKeybindProps) {
  const [local, rest] = splitProps(props, ["title", "keybind"])
  return (
    <Tooltip
      {...rest}
      value={
        <div data-slot="tooltip-keybind">
          <span>{local.title}</span>
          <span data-slot="tooltip-keybind-key">{local.keybind}</span>
        </div>
      }
    />
  )
}
