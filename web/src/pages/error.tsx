// The error page: what went wrong, in the shell's or the application's own words, with a restart,
// an update when one is available and a way to report it.

import { Button } from "@larkspan/ui/button"
import { Icon } from "@larkspan/ui/icon"
import { TextField } from "@larkspan/ui/text-field"
import { createSignal, Match, Show, Switch } from "solid-js"
import { useLanguage } from "../context/language"
import { usePlatform } from "../context/platform"
import { siteUrl } from "../site"
import { formatErrorChain } from "./error-chain"
import { Logo } from "./splash"

export interface ErrorPageProps {
  error: unknown
}

type UpdateState = { step: "idle" } | { step: "checking" } | { step: "available"; version: string }

export function ErrorPage(props: ErrorPageProps) {
  const language = useLanguage()
  const platform = usePlatform()
  const [update, setUpdate] = createSignal<UpdateState>({ step: "idle" })
  const availableVersion = () => {
    const state = update()
    return state.step === "available" ? state.version : undefined
  }
  const restart = () => void platform.restart().catch(() => undefined)

  async function checkForUpdate() {
    setUpdate({ step: "checking" })
    const result = await platform.checkUpdate().catch(() => ({ updateAvailable: false, version: undefined }))
    setUpdate(result.updateAvailable && result.version ? { step: "available", version: result.version } : { step: "idle" })
  }

  async function installUpdate() {
    // Restarting without an installed update would only start the same version again.
    const installed = await platform.update().catch(() => false)
    if (installed) restart()
  }

  return (
    <main
      data-component="error-page"
      class="fixed inset-0 flex items-center justify-center overflow-auto bg-(--background-base) p-8"
    >
      <div class="flex w-full max-w-[66vw] flex-col items-center gap-4">
        <Logo class="h-16 w-16 opacity-20" />
        <h1 data-slot="error-page-title" class="text-lg font-medium">
          {language.t("error.page.title")}
        </h1>
        <p data-slot="error-page-description" class="text-sm opacity-80">
          {language.t("error.page.description")}
        </p>
        <div data-slot="error-page-details" class="w-full font-mono text-xs">
          <TextField
            label={language.t("error.page.details.label")}
            hideLabel
            multiline
            readOnly
            copyable
            value={formatErrorChain(props.error, language.t)}
          />
        </div>
        <div data-slot="error-page-actions" class="flex gap-2">
          <Button variant="primary" size="large" data-action="restart" onClick={restart}>
            {language.t("error.page.action.restart")}
          </Button>
          <Switch>
            <Match when={availableVersion()}>
              {(version) => (
                <Button size="large" data-action="update" onClick={() => void installUpdate()}>
                  {language.t("error.page.action.updateTo", { version: version() })}
                </Button>
              )}
            </Match>
            <Match when={true}>
              <Button
                size="large"
                data-action="check-updates"
                disabled={update().step === "checking"}
                onClick={() => void checkForUpdate()}
              >
                {update().step === "checking"
                  ? language.t("error.page.action.checking")
                  : language.t("error.page.action.checkUpdates")}
              </Button>
            </Match>
          </Switch>
        </div>
        <p data-slot="error-page-report" class="flex items-center gap-1 text-sm opacity-80">
          {language.t("error.page.report.prefix")}
          <button
            type="button"
            data-slot="error-page-feedback"
            class="inline-flex items-center gap-1 font-medium underline"
            onClick={() => platform.openLink(siteUrl("/desktop-feedback"))}
          >
            <Icon name="discord" size="small" />
            {language.t("error.page.report.discord")}
          </button>
        </p>
        <Show when={platform.version}>
          {(version) => (
            <p data-slot="error-page-version" class="text-xs opacity-60">
              {language.t("error.page.version", { version: version() })}
            </p>
          )}
        </Show>
      </div>
    </main>
  )
}
