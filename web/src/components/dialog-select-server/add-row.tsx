// The input that adds a server: it previews the typed address's health once the address looks
// complete, and adds the server when it answers as healthy.

import { isComposing } from "@larkspan/ui/list"
import { createEffect, createSignal, on, onMount, Show } from "solid-js"
import { useLanguage } from "../../context/language"
import { usePlatform } from "../../context/platform"
import { checkServerHealth, type HealthResult } from "../../context/server-health"
import { looksComplete, normalizeServerUrl } from "../../context/server-url"
import { createAddressCheck } from "./address-check"
import { StatusDot } from "./status-dot"

export interface AddRowProps {
  /** Called with the normalised address once it answered as healthy. */
  onAdd: (url: string) => void
  onClose: () => void
  onCheckingChange?: (checking: boolean) => void
}

export function AddRow(props: AddRowProps) {
  const language = useLanguage()
  const platform = usePlatform()
  const address = createAddressCheck()
  const [value, setValue] = createSignal("")
  const [preview, setPreview] = createSignal<HealthResult>()
  let input: HTMLInputElement | undefined
  let previewRequest = 0
  let done = false

  onMount(() => {
    input?.scrollIntoView?.({ block: "nearest" })
    input?.focus()
  })

  createEffect(on(address.checking, (checking) => props.onCheckingChange?.(checking), { defer: true }))

  const onInput = (text: string) => {
    setValue(text)
    address.setFailed(false)
    setPreview(undefined)
    const id = ++previewRequest
    const url = normalizeServerUrl(text)
    if (!url || !looksComplete(text)) return
    void checkServerHealth(url, (input, init) => platform.fetch(input, init)).then((result) => {
      if (id === previewRequest) setPreview(result)
    })
  }

  const submit = async () => {
    if (done || address.checking()) return
    const url = normalizeServerUrl(value())
    if (!url) return props.onClose()
    if (!(await address.check(url)) || done) return
    done = true
    props.onAdd(url)
  }

  return (
    <div data-component="server-add-row">
      <StatusDot health={preview()} />
      <input
        ref={input}
        data-slot="server-add-input"
        type="text"
        value={value()}
        placeholder={language.t("dialog.server.add.placeholder")}
        aria-invalid={address.failed() ? "true" : undefined}
        onInput={(event) => onInput(event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key !== "Enter" || isComposing(event)) return
          event.preventDefault()
          void submit()
        }}
        onBlur={() => {
          if (value().trim()) void submit()
          else props.onClose()
        }}
      />
      <Show when={address.failed()}>
        <div data-slot="server-add-error" role="alert">
          {language.t("dialog.server.add.error")}
        </div>
      </Show>
    </div>
  )
}
