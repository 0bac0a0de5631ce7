// SEAM: a stand-in for the application's routes and providers, which come later. It shows the
// server the gate opened with, so that start-up can be seen and tested end to end.

import { useLanguage } from "./context/language"

export interface AppInterfaceProps {
  defaultUrl: string
  isSidecar?: boolean
}

export function AppInterface(props: AppInterfaceProps) {
  const language = useLanguage()
  return (
    <main data-component="app-interface" data-sidecar={props.isSidecar ? "" : undefined} class="p-6">
      <p>
        <span data-slot="app-interface-label">{language.t("dialog.server.current")}</span>{" "}
        <code data-slot="app-interface-url">{props.defaultUrl}</code>
      </p>
    </main>
  )
}
