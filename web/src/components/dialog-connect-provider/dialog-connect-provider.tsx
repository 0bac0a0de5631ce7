// Signs in to one provider, with an API key or through the provider's OAuth flow, as the server
// offers for it. The server stores the credentials; this dialog only sends them.

import { Dialog, useDialog } from "@larkspan/ui/dialog"
import { Icon } from "@larkspan/ui/icon"
import { IconButton } from "@larkspan/ui/icon-button"
import { List, type ListRef } from "@larkspan/ui/list"
import { ProviderIcon } from "@larkspan/ui/provider-icon"
import { Spinner } from "@larkspan/ui/spinner"
import { showToast } from "@larkspan/ui/toast"
import { createMemo, Match, onCleanup, onMount, Switch } from "solid-js"
import { createStore } from "solid-js/store"
import { useGlobalSDK } from "../../context/global-sdk"
import { useGlobalSync } from "../../context/global-sync"
import { useLanguage } from "../../context/language"
import type { ProviderAuthAuthorization, ProviderAuthMethod } from "../../sdk"
import { DialogSelectProvider } from "../dialog-select-provider/dialog-select-provider"
import { ConnectApiKey } from "./connect-api-key"
import { failureText, goBackTarget, isOpenableAddress, remainingPending, signInMethods } from "./connect-logic"
import { ConnectOauthAuto, ConnectOauthCode } from "./connect-oauth"

interface ConnectState {
  methodIndex: number | undefined
  authorization: ProviderAuthAuthorization | undefined
  state: "pending" | "complete" | "error" | undefined
  error: string
}

/** A text field, where Enter belongs to the field rather than to the method list. */
function isTextField(target: EventTarget | null): boolean {
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement
}

export function DialogConnectProvider(props: { provider: string }) {
  const dialog = useDialog()
  const global = useGlobalSDK()
  const sync = useGlobalSync()
  const language = useLanguage()

  const provider = createMemo(() => sync.data.provider.all.find((entry) => entry.id === props.provider))
  const name = () => provider()?.name ?? props.provider
  const methods = createMemo(() =>
    signInMethods(sync.data.provider_auth[props.provider], language.t("provider.connect.method.apiKey")),
  )
  const [store, setStore] = createStore<ConnectState>({
    methodIndex: undefined,
    authorization: undefined,
    state: undefined,
    error: "",
  })
  const method = () => (store.methodIndex === undefined ? undefined : methods()[store.methodIndex])

  let disposed = false
  let attempt = 0
  let timer: ReturnType<typeof setTimeout> | undefined
  let methodList: ListRef | undefined
  const cancelTimer = () => {
    if (timer !== undefined) clearTimeout(timer)
    timer = undefined
  }
  onCleanup(() => {
    disposed = true
    cancelTimer()
  })

  async function selectMethod(index: number) {
    cancelTimer()
    const current = ++attempt
    setStore({ methodIndex: index, authorization: undefined, state: undefined, error: "" })
    if (methods()[index]?.type !== "oauth") return
    setStore("state", "pending")
    const startedAt = Date.now()
    const stale = () => disposed || current !== attempt
    let answer: ProviderAuthAuthorization
    try {
      answer = (await global.client.provider.oauth.authorize({ providerID: props.provider, method: index })).data
    } catch (error) {
      if (!stale()) setStore({ state: "error", error: failureText(error, language.t("common.requestFailed")) })
      return
    }
    if (stale()) return
    const show = () => {
      timer = undefined
      if (stale()) return
      // The address comes from the server, which may be remote: only http and https are followed.
      if (!answer || !isOpenableAddress(answer.url)) {
        setStore({ state: "error", error: language.t("common.requestFailed") })
        return
      }
      setStore({ state: "complete", authorization: answer })
    }
    const wait = remainingPending(startedAt, Date.now())
    if (wait > 0) timer = setTimeout(show, wait)
    else show()
  }

  async function complete() {
    if (disposed) return
    // The server's instances reload so that they use the new credentials; the credentials are
    // stored already, so a failure here does not undo the connection.
    await global.client.global.dispose().catch((error) => console.error("[provider] global.dispose failed", error))
    dialog.close()
    showToast({
      variant: "success",
      icon: "circle-check",
      title: language.t("provider.connect.toast.connected.title", { provider: name() }),
      description: language.t("provider.connect.toast.connected.description", { provider: name() }),
    })
  }

  function goBack() {
    const target = goBackTarget({
      methodCount: methods().length,
      methodIndex: store.methodIndex,
      authorization: store.authorization,
    })
    if (target === "providers") {
      dialog.show(() => <DialogSelectProvider />)
      return
    }
    cancelTimer()
    attempt++
    setStore({ methodIndex: undefined, authorization: undefined, state: undefined, error: "" })
  }

  onMount(() => {
    if (methods().length === 1) void selectMethod(0)
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") return
      if (event.key === "Enter" && isTextField(event.target)) return
      methodList?.onKeyDown(event)
    }
    document.addEventListener("keydown", onKeyDown)
    onCleanup(() => document.removeEventListener("keydown", onKeyDown))
  })

  const methodLabel = (entry: ProviderAuthMethod) =>
    entry.type === "api" ? language.t("provider.connect.method.apiKey") : entry.label

  return (
    <Dialog
      data-dialog="connect-provider"
      data-provider={props.provider}
      transition
      title={
        <span class="flex items-center gap-2">
          <IconButton
            icon="arrow-left"
            variant="ghost"
            tabIndex={-1}
            data-action="connect-provider-back"
            aria-label={language.t("common.goBack")}
            onClick={goBack}
          />
          <ProviderIcon id={props.provider} class="size-5" />
          <span>{language.t("provider.connect.title", { provider: name() })}</span>
        </span>
      }
    >
      <div data-slot="connect-provider-body" class="flex flex-col gap-4 px-4 pb-4">
        <Switch>
          <Match when={store.methodIndex === undefined}>
            <p class="text-sm">{language.t("provider.connect.selectMethod", { provider: name() })}</p>
            <List<{ index: number; method: ProviderAuthMethod }>
              ref={(ref) => {
                methodList = ref
                onCleanup(() => (methodList = undefined))
              }}
              data-slot="connect-provider-methods"
              items={methods().map((entry, index) => ({ index, method: entry }))}
              key={(item) => String(item.index)}
              onSelect={(item) => item && void selectMethod(item.index)}
            >
              {(item) => (
                <span class="flex items-center gap-2">
                  <span aria-hidden="true" class="size-2 rounded-[2px] border border-(--border-strong)" />
                  <span>{methodLabel(item.method)}</span>
                </span>
              )}
            </List>
          </Match>
          <Match when={store.state === "pending"}>
            <div data-slot="connect-provider-pending" class="flex items-center gap-2 text-sm">
              <Spinner class="size-4" />
              <span>{language.t("provider.connect.status.inProgress")}</span>
            </div>
          </Match>
          <Match when={store.state === "error"}>
            <div data-slot="connect-provider-failed" class="flex items-center gap-2 text-sm">
              <Icon name="circle-ban-sign" class="text-(--icon-critical-base)" />
              <span>{language.t("provider.connect.status.failed", { error: store.error })}</span>
            </div>
          </Match>
          <Match when={method()?.type === "api"}>
            <ConnectApiKey provider={props.provider} name={name()} onComplete={complete} />
          </Match>
          <Match when={method()?.type === "oauth" && store.authorization?.method === "code" && store.authorization}>
            {(authorization) => (
              <ConnectOauthCode
                provider={props.provider}
                name={name()}
                methodIndex={store.methodIndex!}
                methodLabel={method()!.label}
                authorization={authorization()}
                onComplete={complete}
              />
            )}
          </Match>
          <Match when={method()?.type === "oauth" && store.authorization?.method === "auto" && store.authorization}>
            {(authorization) => (
              <ConnectOauthAuto
                provider={props.provider}
                name={name()}
                methodIndex={store.methodIndex!}
                authorization={authorization()}
                onComplete={complete}
                onError={(message) => !disposed && setStore({ state: "error", error: message })}
              />
            )}
          </Match>
        </Switch>
      </div>
    </Dialog>
  )
}
