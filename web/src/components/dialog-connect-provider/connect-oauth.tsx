// The two OAuth forms of the connect dialog: "code" (the person pastes the code the provider
// showed) and "auto" (the server waits for the browser to come back).

import { Button } from "@larkspan/ui/button"
import { Link } from "@larkspan/ui/link"
import { Spinner } from "@larkspan/ui/spinner"
import { TextField } from "@larkspan/ui/text-field"
import { createSignal, onCleanup, onMount } from "solid-js"
import { useGlobalSDK } from "../../context/global-sdk"
import { useLanguage } from "../../context/language"
import { usePlatform } from "../../context/platform"
import type { ProviderAuthAuthorization } from "../../sdk"
import { confirmationCode, failureText, isOpenableAddress } from "./connect-logic"

interface OauthProps {
  provider: string
  name: string
  methodIndex: number
  authorization: ProviderAuthAuthorization
  onComplete: () => void | Promise<void>
}

/** "Visit this link ..." with the link opening the authorization address in the system browser. */
function VisitLine(props: { url: string; prefix: string; link: string; suffix: string }) {
  const platform = usePlatform()
  return (
    <p class="text-sm">
      {props.prefix}
      <Link
        href={props.url}
        data-slot="connect-provider-visit"
        onClick={(event) => {
          event.preventDefault()
          if (isOpenableAddress(props.url)) platform.openLink(props.url)
        }}
      >
        {props.link}
      </Link>
      {props.suffix}
    </p>
  )
}

export function ConnectOauthCode(props: OauthProps & { methodLabel: string }) {
  const global = useGlobalSDK()
  const language = useLanguage()
  const platform = usePlatform()
  const [code, setCode] = createSignal("")
  const [error, setError] = createSignal<string>()
  const [sending, setSending] = createSignal(false)
  let disposed = false
  onCleanup(() => (disposed = true))

  let form!: HTMLFormElement
  onMount(() => {
    form.querySelector<HTMLInputElement>('input[name="code"]')?.focus()
    if (isOpenableAddress(props.authorization.url)) platform.openLink(props.authorization.url)
  })

  async function submit(event: SubmitEvent) {
    event.preventDefault()
    if (sending()) return
    const text = code().trim()
    if (!text) {
      setError(language.t("provider.connect.oauth.code.required"))
      return
    }
    setError(undefined)
    setSending(true)
    let accepted = false
    let message = ""
    try {
      accepted = (
        await global.client.provider.oauth.callback({ providerID: props.provider, method: props.methodIndex, code: text })
      ).data !== false
    } catch (failure) {
      message = failureText(failure, "")
    }
    if (disposed) return
    setSending(false)
    if (accepted) await props.onComplete()
    else setError(message || language.t("provider.connect.oauth.code.invalid"))
  }

  return (
    <form ref={form} data-slot="connect-provider-oauth-code" class="flex flex-col gap-4" onSubmit={submit}>
      <VisitLine
        url={props.authorization.url}
        prefix={language.t("provider.connect.oauth.code.visit.prefix")}
        link={language.t("provider.connect.oauth.code.visit.link")}
        suffix={language.t("provider.connect.oauth.code.visit.suffix", { provider: props.name })}
      />
      <TextField
        name="code"
        autofocus
        label={language.t("provider.connect.oauth.code.label", { method: props.methodLabel })}
        placeholder={language.t("provider.connect.oauth.code.placeholder")}
        value={code()}
        onChange={setCode}
        validationState={error() ? "invalid" : undefined}
        error={error()}
      />
      <Button type="submit" variant="primary" size="large" disabled={sending()}>
        {language.t("common.submit")}
      </Button>
    </form>
  )
}

export function ConnectOauthAuto(props: OauthProps & { onError: (message: string) => void }) {
  const global = useGlobalSDK()
  const language = useLanguage()
  const platform = usePlatform()
  let disposed = false
  onCleanup(() => (disposed = true))

  onMount(() => {
    if (isOpenableAddress(props.authorization.url)) platform.openLink(props.authorization.url)
    global.client.provider.oauth.callback({ providerID: props.provider, method: props.methodIndex }).then(
      () => !disposed && void props.onComplete(),
      (failure) => !disposed && props.onError(failureText(failure, language.t("common.requestFailed"))),
    )
  })

  return (
    <div data-slot="connect-provider-oauth-auto" class="flex flex-col gap-4">
      <VisitLine
        url={props.authorization.url}
        prefix={language.t("provider.connect.oauth.auto.visit.prefix")}
        link={language.t("provider.connect.oauth.auto.visit.link")}
        suffix={language.t("provider.connect.oauth.auto.visit.suffix", { provider: props.name })}
      />
      <TextField
        name="confirmationCode"
        class="font-mono"
        readOnly
        copyable
        label={language.t("provider.connect.oauth.auto.confirmationCode")}
        value={confirmationCode(props.authorization.instructions)}
      />
      <div class="flex items-center gap-2 text-sm">
        <Spinner class="size-4" />
        <span>{language.t("provider.connect.status.waiting")}</span>
      </div>
    </div>
  )
}
