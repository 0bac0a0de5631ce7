// The Layout context under its real providers, over a fake server and in-memory store files, so
// that a browser test can drive the page's own events (page hide, a hidden document).

import { render } from "solid-js/web"
import { GlobalSDKProvider } from "../../../web/src/context/global-sdk"
import { GlobalSyncProvider } from "../../../web/src/context/global-sync"
import { BASE_URL, fakeServer, healthyServer } from "../../../web/src/context/global-sync/server.fake"
import { LanguageProvider, memoryRecord } from "../../../web/src/context/language"
import { LayoutProvider, useLayout } from "../../../web/src/context/layout"
import { GLOBAL_STORAGE } from "../../../web/src/context/persist"
import { PlatformProvider } from "../../../web/src/context/platform"
import { fakePlatform } from "../../../web/src/context/platform.fake"
import { ServerProvider } from "../../../web/src/context/server"
import { ServerKey } from "../../../web/src/context/server-key"

declare global {
  interface Window {
    layoutFixture: {
      setScroll(key: string, pane: string, y: number): void
      /** The stored scroll positions of a session key. */
      stored(key: string): unknown
    }
  }
}

const backend = fakeServer(healthyServer("/work/app"))
const platform = fakePlatform({ fetch: (input, init) => backend.fetch(String(input), init) })

function Probe() {
  const layout = useLayout()
  window.layoutFixture = {
    setScroll: (key, pane, y) => layout.view(key).setScroll(pane, { x: 0, y }),
    stored(key) {
      const record = JSON.parse(platform.storage(GLOBAL_STORAGE).data.get("layout") ?? "{}")
      return record.sessionView?.[key]?.scroll
    },
  }
  return <p data-testid="layout-ready">ready</p>
}

render(
  () => (
    <PlatformProvider value={platform}>
      <LanguageProvider record={memoryRecord("en")}>
        <ServerProvider defaultUrl={BASE_URL}>
          <ServerKey>
            <GlobalSDKProvider>
              <GlobalSyncProvider>
                <LayoutProvider>
                  <Probe />
                </LayoutProvider>
              </GlobalSyncProvider>
            </GlobalSDKProvider>
          </ServerKey>
        </ServerProvider>
      </LanguageProvider>
    </PlatformProvider>
  ),
  document.getElementById("root")!,
)
