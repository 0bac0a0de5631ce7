// SEAM: a stand-in for the application's routes, which come later. It holds the server connection
// the way the application will (the server list, a fresh subtree per active server, its one event
// stream, the settings) and shows the server the gate opened with. The state of the event stream
// is on the element's data attributes, and `window.__LARKSPAN_EVENTS__` lets tools see each event
// as it is applied, so that start-up and the stream can be seen and tested end to end. Until the
// routes mount it, `GlobalSyncProvider` sits here, below `GlobalSDK` as it will there.

import { createSignal, onCleanup } from "solid-js"
import { GlobalSDKProvider, useGlobalSDK } from "./context/global-sdk"
import { GlobalSyncProvider } from "./context/global-sync"
import { useLanguage } from "./context/language"
import { PlatformProvider, usePlatform } from "./context/platform"
import { ServerProvider, useServer } from "./context/server"
import { ServerKey } from "./context/server-key"
import { SettingsProvider } from "./context/settings"
import { type AppliedEventTap, type StreamConnection, watchEventStream } from "./event-stream-watch"
import { SyncPlaceholder } from "./sync-placeholder"

export interface AppInterfaceProps {
  defaultUrl: string
  isSidecar?: boolean
}

export function AppInterface(props: AppInterfaceProps) {
  const watched = watchEventStream(usePlatform())
  return (
    <PlatformProvider value={watched.platform}>
      <ServerProvider defaultUrl={props.defaultUrl} isSidecar={props.isSidecar}>
        <ServerKey>
          <GlobalSDKProvider>
            <GlobalSyncProvider>
              <SettingsProvider>
                <ServerPlaceholder isSidecar={props.isSidecar} connection={watched.connection()} />
              </SettingsProvider>
            </GlobalSyncProvider>
          </GlobalSDKProvider>
        </ServerKey>
      </ServerProvider>
    </PlatformProvider>
  )
}

interface ServerPlaceholderProps {
  isSidecar?: boolean
  connection: StreamConnection
}

function ServerPlaceholder(props: ServerPlaceholderProps) {
  const language = useLanguage()
  const server = useServer()
  const global = useGlobalSDK()
  const [applied, setApplied] = createSignal(0)
  onCleanup(global.event.listen(() => setApplied((count) => count + 1)))
  const tap: AppliedEventTap = {
    listen: (handler) => global.event.listen((event) => handler(event.name, event.details)),
  }
  window.__LARKSPAN_EVENTS__ = tap
  onCleanup(() => {
    if (window.__LARKSPAN_EVENTS__ === tap) delete window.__LARKSPAN_EVENTS__
  })
  return (
    <main
      data-component="app-interface"
      data-sidecar={props.isSidecar ? "" : undefined}
      data-connection={props.connection}
      data-reconnected={global.reconnected()}
      data-events={applied()}
      class="p-6"
    >
      <p>
        <span data-slot="app-interface-label">{language.t("dialog.server.current")}</span>{" "}
        <code data-slot="app-interface-url">{server.url()}</code>
      </p>
      <SyncPlaceholder />
    </main>
  )
}
