// A title-bar toggle of a panel: its icon shows the panel's state, a partial form on hover and
// the opposite state while pressed.

import { Icon } from "@larkspan/ui/icon"
import { TooltipKeybind } from "@larkspan/ui/tooltip"
import { createSignal } from "solid-js"

export interface PanelToggleProps {
  title: string
  keybind: string
  opened: boolean
  controls: string
  /** Icons: open, closed, hovered. */
  icons: [string, string, string]
  /** One icon for both states, weak while closed. */
  weakWhenClosed?: boolean
  onToggle: () => void
}

export function PanelToggle(props: PanelToggleProps) {
  const [hover, setHover] = createSignal(false)
  const [pressed, setPressed] = createSignal(false)
  const icon = () => {
    if (pressed()) return props.opened ? props.icons[1] : props.icons[0]
    if (hover()) return props.icons[2]
    return props.opened ? props.icons[0] : props.icons[1]
  }
  return (
    <TooltipKeybind title={props.title} keybind={props.keybind} placement="bottom">
      <button
        type="button"
        data-slot="panel-toggle"
        aria-label={props.title}
        aria-expanded={props.opened}
        aria-controls={props.controls}
        class="flex size-8 items-center justify-center rounded-md hover:bg-(--surface-raised-base)"
        classList={{
          "text-(--icon-strong-base)": !props.weakWhenClosed || props.opened,
          "text-(--icon-weak-base)": props.weakWhenClosed && !props.opened,
        }}
        onPointerEnter={() => setHover(true)}
        onPointerLeave={() => {
          setHover(false)
          setPressed(false)
        }}
        onPointerDown={() => setPressed(true)}
        onPointerUp={() => setPressed(false)}
        onClick={() => props.onToggle()}
      >
        <Icon name={icon()} size="small" />
      </button>
    </TooltipKeybind>
  )
}
