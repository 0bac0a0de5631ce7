// The error page: what went wrong, in the shell's or the application's own words, with a restart.

import { Button } from "@larkspan/ui/button"
import { useLanguage } from "../context/language"
import { usePlatform } from "../context/platform"

/** The text of a thrown value: a text as it is, an error's message, anything else printed. */
export function errorText(error: unknown): string {
  if (typeof error === "string") return error
  if (error instanceof Error) return error.message
  try {
    return JSON.stringify(error) ?? String(error)
  } catch {
    return String(error)
  }
}

export interface ErrorPageProps {
  error: unknown
}

export function ErrorPage(props: ErrorPageProps) {
  const language = useLanguage()
  const platform = usePlatform()
  return (
    <main data-component="error-page" class="fixed inset-0 flex flex-col items-center justify-center gap-4 p-8 bg-(--background-base)">
      <h1 data-slot="error-page-title" class="text-lg font-medium">
        {language.t("error.page.title")}
      </h1>
      <p data-slot="error-page-description">{language.t("error.page.description")}</p>
      <section data-slot="error-page-details" class="flex w-full max-w-2xl flex-col gap-1">
        <h2 class="text-sm">{language.t("error.page.details.label")}</h2>
        <pre data-slot="error-page-text" class="max-h-96 overflow-auto whitespace-pre-wrap rounded border p-3 text-xs">
          {errorText(props.error)}
        </pre>
      </section>
      <Button variant="primary" data-action="restart" onClick={() => void platform.restart().catch(() => undefined)}>
        {language.t("error.page.action.restart")}
      </Button>
      <p data-slot="error-page-version" class="text-xs opacity-70">
        {language.t("error.page.version", { version: platform.version })}
      </p>
    </main>
  )
}
