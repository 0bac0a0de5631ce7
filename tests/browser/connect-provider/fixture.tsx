// The provider connect dialog over a fake server that offers two sign-in methods, so that a
// browser test can drive it with the keyboard.

import { DialogProvider, useDialog } from "@larkspan/ui/dialog"
import { onMount } from "solid-js"
import { render } from "solid-js/web"
import { DialogConnectProvider } from "../../../web/src/components/dialog-connect-provider/dialog-connect-provider"
import { GlobalSDKProvider } from "../../../web/src/context/global-sdk"
import { GlobalSyncProvider, useGlobalSync } from "../../../web/src/context/global-sync"
import { BASE_URL, fakeServer, healthyServer } from "../../../web/src/context/global-sync/server.fake"
import { LanguageProvider, memoryRecord } from "../../../web/src/context/language"
import { PlatformProvider } from "../../../web/src/context/platform"
import { fakePlatform } from "../../../web/src/context/platform.fake"
import { ServerProvider } from "../../../web/src/context/server"

const server = fakeServer({
  ...healthyServer("/work/app"),
  "GET /global/event": () => new Response(new ReadableStream(), { headers: { "Content-Type": "text/event-stream" } }),
  "GET /provider": { all: [{ id: "stubcloud", name: "Stub Cloud", models: {} }], connected: [], default: {} },
  "GET /provider/auth": { stubcloud: [{ type: "oauth", label: "Sign in with Stub Cloud" }, { type: "api", label: "API key" }] },
  "POST /provider/stubcloud/oauth/authorize": () => new Promise(() => {}),
})
const platform = fakePlatform({ fetch: (input, init) => server.fetch(String(input), init) })

function Opener() {
  const dialog = useDialog()
  const sync = useGlobalSync()
  onMount(() => {
    void sync.bootstrap().then(() => {
      dialog.show(() => <DialogConnectProvider provider="stubcloud" />)
      document.body.dataset.opened = ""
    })
  })
  return null
}

render(
  () => (
    <PlatformProvider value={platform}>
      <LanguageProvider record={memoryRecord("en")}>
        <DialogProvider>
          <ServerProvider defaultUrl={BASE_URL} isSidecar>
            <GlobalSDKProvider>
              <GlobalSyncProvider>
                <Opener />
              </GlobalSyncProvider>
            </GlobalSDKProvider>
          </ServerProvider>
        </DialogProvider>
      </LanguageProvider>
    </PlatformProvider>
  ),
  document.getElementById("root")!,
)
