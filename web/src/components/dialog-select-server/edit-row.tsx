// A server row turned into an input holding its address: Enter or leaving the field saves a new
// address that answers as healthy; Escape, an empty or an unchanged value cancel.

import { isComposing } from "@larkspan/ui/list"
import { createSignal, onMount, Show } from "solid-js"
import { useLanguage } from "../../context/language"
import type { HealthResult } from "../../context/server-health"
import { normalizeServerUrl } from "../../context/server-url"
import { createAddressCheck } from "./address-check"
import { StatusDot } from "./status-dot"

export interface EditRowProps {
  url: string
  health: HealthResult | undefined
  onSave: (url: string) => void
  onCancel: () => void
}

export function EditRow(props: EditRowProps) {
  const language = useLanguage()
  const address = createAddressCheck()
  const [value, setValue] = createSignal(props.url)
  let input: HTMLInputElement | undefined
  let done = false

  onMount(() => {
    input?.focus()
    input?.select()
  })

  const finish = (action: () => void) => {
    if (done) return
    done = true
    action()
  }

  const submit = async () => {
    if (done || address.checking()) return
    const url = normalizeServerUrl(value())
    if (!url || url === normalizeServerUrl(props.url)) return finish(() => props.onCancel())
    if (!(await address.check(url))) return
    finish(() => props.onSave(url))
  }

  return (
    <div data-component="server-edit-row" onKeyDown={(event) => event.stopPropagation()}>
      <StatusDot health={props.health} />
      <input
        ref={input}
        data-slot="server-edit-input"
        type="text"
        value={value()}
        aria-invalid={address.failed() ? "true" : undefined}
        onInput={(event) => {
          setValue(event.currentTarget.value)
          address.setFailed(false)
        }}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.preventDefault()
            return finish(() => props.onCancel())
          }
          if (event.key !== "Enter" || isComposing(event)) return
          event.preventDefault()
          void submit()
        }}
        onBlur={() => void submit()}
      />
      <Show when={address.failed()}>
        <div data-slot="server-add-error" role="alert">
          {language.t("dialog.server.add.error")}
        </div>
      </Show>
    </div>
  )
}
