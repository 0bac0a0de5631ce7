// The API-key form of the connect dialog. A refused key keeps what was typed and says why.

import { Button } from "@larkspan/ui/button"
import { TextField } from "@larkspan/ui/text-field"
import { showToast } from "@larkspan/ui/toast"
import { createSignal, onMount } from "solid-js"
import { useGlobalSDK } from "../../context/global-sdk"
import { useLanguage } from "../../context/language"
import { failureText } from "./connect-logic"

export function ConnectApiKey(props: { provider: string; name: string; onComplete: () => void | Promise<void> }) {
  const global = useGlobalSDK()
  const language = useLanguage()
  const [value, setValue] = createSignal("")
  const [error, setError] = createSignal<string>()
  const [sending, setSending] = createSignal(false)
  let form!: HTMLFormElement
  // The form replaces the method list inside an open dialog, so the dialog's own first focus is past.
  onMount(() => form.querySelector<HTMLInputElement>('input[name="apiKey"]')?.focus())

  async function submit(event: SubmitEvent) {
    event.preventDefault()
    if (sending()) return
    const key = value()
    if (!key.trim()) {
      setError(language.t("provider.connect.apiKey.required"))
      return
    }
    setError(undefined)
    setSending(true)
    try {
      await global.client.auth.set({ providerID: props.provider, auth: { type: "api", key } })
    } catch (failure) {
      showToast({
        variant: "error",
        title: language.t("common.requestFailed"),
        description: failureText(failure, language.t("common.requestFailed")),
      })
      return
    } finally {
      setSending(false)
    }
    await props.onComplete()
  }

  return (
    <form ref={form} data-slot="connect-provider-api-key" class="flex flex-col gap-4" onSubmit={submit}>
      <p class="text-sm">{language.t("provider.connect.apiKey.description", { provider: props.name })}</p>
      <TextField
        name="apiKey"
        autofocus
        label={language.t("provider.connect.apiKey.label", { provider: props.name })}
        placeholder={language.t("provider.connect.apiKey.placeholder")}
        value={value()}
        onChange={setValue}
        validationState={error() ? "invalid" : undefined}
        error={error()}
      />
      <Button type="submit" variant="primary" size="large" disabled={sending()}>
        {language.t("common.submit")}
      </Button>
    </form>
  )
}
