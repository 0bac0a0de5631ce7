import { useI18n } from "@larkspan/ui/context/i18n"
import { For, Show } from "solid-js"
import type { Diagnostic } from "./diagnostics"

export function DiagnosticsDisplay(props: { diagnostics: Diagnostic[] }) {
  const i18n = useI18n()
  return (
    <Show when={props.diagnostics.length > 0}>
      <ul data-component="diagnostics">
        <For each={props.diagnostics}>
          {(entry) => (
            <li data-slot="diagnostic">
              <span data-slot="diagnostic-label">{i18n.t("ui.messagePart.diagnostic.error")}</span>{" "}
              <span data-slot="diagnostic-location">{`[${entry.line + 1}:${entry.character + 1}]`}</span>{" "}
              <span data-slot="diagnostic-message">{entry.message}</span>
            </li>
          )}
        </For>
      </ul>
    </Show>
  )
}
