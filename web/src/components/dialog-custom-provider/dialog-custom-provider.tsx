// Adds an OpenAI-compatible provider to the server's configuration, with its models, optional
// headers and an optional key (or the name of an environment variable that holds it).

import { Button } from "@larkspan/ui/button"
import { Dialog, useDialog } from "@larkspan/ui/dialog"
import { IconButton } from "@larkspan/ui/icon-button"
import { Link } from "@larkspan/ui/link"
import { ProviderIcon } from "@larkspan/ui/provider-icon"
import { TextField } from "@larkspan/ui/text-field"
import { showToast } from "@larkspan/ui/toast"
import { For } from "solid-js"
import { createStore, produce } from "solid-js/store"
import { useGlobalSDK } from "../../context/global-sdk"
import { useGlobalSync } from "../../context/global-sync"
import { useLanguage } from "../../context/language"
import { usePlatform } from "../../context/platform"
import { failureText } from "../dialog-connect-provider/connect-logic"
import { DialogSelectProvider } from "../dialog-select-provider/dialog-select-provider"
import { type CustomProviderErrors, type CustomProviderForm, emptyErrors, validate } from "./validate"

/** The custom-provider section of the provider documentation. */
export const CUSTOM_PROVIDER_DOCS_URL = "https://larkspan.dev/docs/providers#custom-provider"

export function DialogCustomProvider(props: { back: "close" | "providers" }) {
  const dialog = useDialog()
  const global = useGlobalSDK()
  const sync = useGlobalSync()
  const language = useLanguage()
  const platform = usePlatform()
  const [form, setForm] = createStore<CustomProviderForm & { saving: boolean }>({
    providerID: "",
    name: "",
    baseURL: "",
    apiKey: "",
    models: [{ id: "", name: "" }],
    headers: [{ key: "", value: "" }],
    saving: false,
  })
  const [errors, setErrors] = createStore<CustomProviderErrors>(emptyErrors(form))
  const t = (key: string | undefined) => (key ? language.t(key as Parameters<typeof language.t>[0]) : undefined)

  const disabledProviders = (): string[] => {
    const list = sync.data.config.disabled_providers
    return Array.isArray(list) ? list.filter((id): id is string => typeof id === "string") : []
  }

  function addRow(kind: "models" | "headers") {
    setForm(produce((draft) => void (kind === "models" ? draft.models.push({ id: "", name: "" }) : draft.headers.push({ key: "", value: "" }))))
    setErrors(produce((draft) => void (draft[kind] as object[]).push({})))
  }
  function removeRow(kind: "models" | "headers", index: number) {
    if (form[kind].length <= 1) return
    setForm(produce((draft) => void draft[kind].splice(index, 1)))
    setErrors(produce((draft) => void draft[kind].splice(index, 1)))
  }

  function goBack() {
    if (props.back === "providers") dialog.show(() => <DialogSelectProvider />)
    else dialog.close()
  }

  async function save(event: SubmitEvent) {
    event.preventDefault()
    if (form.saving) return
    const checked = validate(form, { existing: sync.data.provider.all.map((provider) => provider.id), disabled: disabledProviders() })
    setErrors(checked.errors)
    const result = checked.result
    if (!result) return
    setForm("saving", true)
    try {
      if (result.key) await global.client.auth.set({ providerID: result.providerID, auth: { type: "api", key: result.key } })
      await sync.updateConfig({
        provider: { [result.providerID]: result.config },
        disabled_providers: disabledProviders().filter((id) => id !== result.providerID),
      })
      dialog.close()
      showToast({
        variant: "success",
        icon: "circle-check",
        title: language.t("provider.connect.toast.connected.title", { provider: result.config.name }),
        description: language.t("provider.connect.toast.connected.description", { provider: result.config.name }),
      })
    } catch (error) {
      showToast({
        variant: "error",
        title: language.t("common.requestFailed"),
        description: failureText(error, language.t("common.requestFailed")),
      })
    } finally {
      setForm("saving", false)
    }
  }

  return (
    <Dialog
      data-dialog="custom-provider"
      transition
      title={
        <span class="flex items-center gap-2">
          <IconButton
            icon="arrow-left"
            variant="ghost"
            tabIndex={-1}
            data-action="custom-provider-back"
            aria-label={language.t("common.goBack")}
            onClick={goBack}
          />
          <ProviderIcon id="synthetic" class="size-5" />
          <span>{language.t("provider.custom.title")}</span>
        </span>
      }
    >
      <form data-slot="custom-provider-form" class="flex max-h-[60vh] flex-col gap-4 overflow-y-auto px-4 pb-4" onSubmit={save}>
        <p class="text-sm">
          {language.t("provider.custom.description.prefix")}
          <Link
            href={CUSTOM_PROVIDER_DOCS_URL}
            onClick={(event) => {
              event.preventDefault()
              platform.openLink(CUSTOM_PROVIDER_DOCS_URL)
            }}
          >
            {language.t("provider.custom.description.link")}
          </Link>
          {language.t("provider.custom.description.suffix")}
        </p>
        <TextField
          name="providerID"
          autofocus
          label={language.t("provider.custom.field.providerID.label")}
          placeholder={language.t("provider.custom.field.providerID.placeholder")}
          description={language.t("provider.custom.field.providerID.description")}
          value={form.providerID}
          onChange={(value) => setForm("providerID", value)}
          validationState={errors.providerID ? "invalid" : undefined}
          error={t(errors.providerID)}
        />
        <TextField
          name="name"
          label={language.t("provider.custom.field.name.label")}
          placeholder={language.t("provider.custom.field.name.placeholder")}
          value={form.name}
          onChange={(value) => setForm("name", value)}
          validationState={errors.name ? "invalid" : undefined}
          error={t(errors.name)}
        />
        <TextField
          name="baseURL"
          label={language.t("provider.custom.field.baseURL.label")}
          placeholder={language.t("provider.custom.field.baseURL.placeholder")}
          value={form.baseURL}
          onChange={(value) => setForm("baseURL", value)}
          validationState={errors.baseURL ? "invalid" : undefined}
          error={t(errors.baseURL)}
        />
        <TextField
          name="apiKey"
          label={language.t("provider.custom.field.apiKey.label")}
          placeholder={language.t("provider.custom.field.apiKey.placeholder")}
          description={language.t("provider.custom.field.apiKey.description")}
          value={form.apiKey}
          onChange={(value) => setForm("apiKey", value)}
        />
        <fieldset data-slot="custom-provider-models" class="flex flex-col gap-2">
          <legend class="text-sm font-medium">{language.t("provider.custom.models.label")}</legend>
          <For each={form.models}>
            {(row, index) => (
              <div data-slot="custom-provider-model-row" class="flex items-start gap-2">
                <TextField
                  name={`model-id-${index()}`}
                  class="flex-1"
                  hideLabel
                  label={language.t("provider.custom.models.id.label")}
                  placeholder={language.t("provider.custom.models.id.placeholder")}
                  value={row.id}
                  onChange={(value) => setForm("models", index(), "id", value)}
                  validationState={errors.models[index()]?.id ? "invalid" : undefined}
                  error={t(errors.models[index()]?.id)}
                />
                <TextField
                  name={`model-name-${index()}`}
                  class="flex-1"
                  hideLabel
                  label={language.t("provider.custom.models.name.label")}
                  placeholder={language.t("provider.custom.models.name.placeholder")}
                  value={row.name}
                  onChange={(value) => setForm("models", index(), "name", value)}
                  validationState={errors.models[index()]?.name ? "invalid" : undefined}
                  error={t(errors.models[index()]?.name)}
                />
                <IconButton
                  icon="trash"
                  variant="ghost"
                  aria-label={language.t("provider.custom.models.remove")}
                  disabled={form.models.length <= 1}
                  onClick={() => removeRow("models", index())}
                />
              </div>
            )}
          </For>
          <Button type="button" variant="ghost" size="small" icon="plus" class="self-start" onClick={() => addRow("models")}>
            {language.t("provider.custom.models.add")}
          </Button>
        </fieldset>
        <fieldset data-slot="custom-provider-headers" class="flex flex-col gap-2">
          <legend class="text-sm font-medium">{language.t("provider.custom.headers.label")}</legend>
          <For each={form.headers}>
            {(row, index) => (
              <div data-slot="custom-provider-header-row" class="flex items-start gap-2">
                <TextField
                  name={`header-key-${index()}`}
                  class="flex-1"
                  hideLabel
                  label={language.t("provider.custom.headers.key.label")}
                  placeholder={language.t("provider.custom.headers.key.placeholder")}
                  value={row.key}
                  onChange={(value) => setForm("headers", index(), "key", value)}
                  validationState={errors.headers[index()]?.key ? "invalid" : undefined}
                  error={t(errors.headers[index()]?.key)}
                />
                <TextField
                  name={`header-value-${index()}`}
                  class="flex-1"
                  hideLabel
                  label={language.t("provider.custom.headers.value.label")}
                  placeholder={language.t("provider.custom.headers.value.placeholder")}
                  value={row.value}
                  onChange={(value) => setForm("headers", index(), "value", value)}
                  validationState={errors.headers[index()]?.value ? "invalid" : undefined}
                  error={t(errors.headers[index()]?.value)}
                />
                <IconButton
                  icon="trash"
                  variant="ghost"
                  aria-label={language.t("provider.custom.headers.remove")}
                  disabled={form.headers.length <= 1}
                  onClick={() => removeRow("headers", index())}
                />
              </div>
            )}
          </For>
          <Button type="button" variant="ghost" size="small" icon="plus" class="self-start" onClick={() => addRow("headers")}>
            {language.t("provider.custom.headers.add")}
          </Button>
        </fieldset>
        <Button type="submit" variant="primary" size="large" disabled={form.saving}>
          {form.saving ? language.t("common.saving") : language.t("common.submit")}
        </Button>
      </form>
    </Dialog>
  )
}
