import { IconButton } from "@larkspan/ui/icon-button"
import { createCopy } from "@larkspan/ui/text-field"
import { Tooltip } from "@larkspan/ui/tooltip"
import { useI18n } from "@larkspan/ui/context/i18n"
import { createSignal, Show } from "solid-js"

/**
 * Copies a text; says "Copied!" for 2,000 ms after a successful write. Pressing it keeps the
 * focus where it was and does not reach the message underneath.
 *
 * Every turn has copy buttons, and setting up a tooltip costs more than the button itself: the
 * tooltip is made the first time a pointer or the focus reaches the button.
 */
export function CopyButton(props: { text: () => string; slot: string }) {
  const i18n = useI18n()
  const clipboard = createCopy()
  const label = () => i18n.t(clipboard.copied() ? "ui.message.copied" : "ui.message.copy")
  const [armed, setArmed] = createSignal(false)
  let wrapper!: HTMLDivElement
  const arm = () => {
    if (armed()) return
    const focused = wrapper.contains(document.activeElement)
    setArmed(true)
    // The button is drawn anew inside the tooltip: the focus follows it.
    if (focused) wrapper.querySelector<HTMLElement>("button")?.focus()
  }
  const button = () => (
    <IconButton
      icon={clipboard.copied() ? "check" : "copy"}
      variant="ghost"
      size="small"
      aria-label={label()}
      data-copied={clipboard.copied() ? "" : undefined}
      onMouseDown={(event) => event.preventDefault()}
      onClick={(event) => {
        event.stopPropagation()
        void clipboard.copy(props.text())
      }}
    />
  )
  return (
    <div ref={wrapper} data-slot={props.slot} onPointerEnter={arm} onFocusIn={arm}>
      <Show when={armed()} fallback={button()}>
        <Tooltip value={label()} placement="top">
          {button()}
        </Tooltip>
      </Show>
    </div>
  )
}
