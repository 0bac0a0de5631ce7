import { IconButton } from "@larkspan/ui/icon-button"
import { createCopy } from "@larkspan/ui/text-field"
import { Tooltip } from "@larkspan/ui/tooltip"
import { useI18n } from "@larkspan/ui/context/i18n"

/**
 * Copies a text; says "Copied!" for 2,000 ms after a successful write. Pressing it keeps the
 * focus where it was and does not reach the message underneath.
 */
export function CopyButton(props: { text: () => string; slot: string }) {
  const i18n = useI18n()
  const clipboard = createCopy()
  const label = () => i18n.t(clipboard.copied() ? "ui.message.copied" : "ui.message.copy")
  return (
    <div data-slot={props.slot}>
      <Tooltip value={label()} placement="top">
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
      </Tooltip>
    </div>
  )
}
