// `DesktopRoot`: the main window's render root. It owns the server's address and password, makes
// the `Platform` over them and opens the interface when the shell has answered.

import { createSignal, type JSX, onCleanup } from "solid-js"
import { AppBaseProviders, AppInterface } from "../app"
import { type PlatformOs, PlatformProvider } from "../context/platform"
import { installLinkClicks } from "./links"
import { createPlatform, publishServerPassword } from "./platform"
import { ServerGate } from "./server-gate"

export interface DesktopRootProps {
  os: PlatformOs | undefined
}

export function DesktopRoot(props: DesktopRootProps): JSX.Element {
  const [serverUrl, setServerUrl] = createSignal<string | null>(null)
  const [serverPassword, setServerPassword] = createSignal<string | null>(null)
  const platform = createPlatform({ os: props.os, serverUrl, serverPassword })
  onCleanup(installLinkClicks(platform.openLink))
  return (
    <PlatformProvider value={platform}>
      <AppBaseProviders>
        <ServerGate
          onReady={(data) => {
            setServerUrl(data.url)
            setServerPassword(data.password)
            publishServerPassword(data.password)
          }}
        >
          {(data) => <AppInterface defaultUrl={data.url} isSidecar />}
        </ServerGate>
      </AppBaseProviders>
    </PlatformProvider>
  )
}
