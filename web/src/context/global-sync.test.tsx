import { render, waitFor } from "@solidjs/testing-library"
import { createRoot } from "solid-js"
import { describe, expect, it } from "vitest"
import { GlobalSDKProvider } from "./global-sdk"
import { GlobalSyncProvider, type GlobalSyncValue, useGlobalSync } from "./global-sync"
import { BASE_URL, fakeServer, healthyServer } from "./global-sync/server.fake"
import { LanguageProvider, memoryRecord } from "./language"
import { PlatformProvider } from "./platform"
import { fakePlatform } from "./platform.fake"
import { SDKProvider } from "./sdk"
import { ServerProvider } from "./server"
import { ServerKey } from "./server-key"
import { type SyncValue, SyncProvider, useSync } from "./sync"

describe("useGlobalSync", () => {
  it("fails outside its provider with a message naming it", () => {
    createRoot((dispose) => {
      expect(() => useGlobalSync()).toThrow("useGlobalSync must be used within GlobalSyncProvider")
      dispose()
    })
  })
})

describe("GlobalSyncProvider and SyncProvider", () => {
  it("render their children once the global store is ready, and give a route its directory's store", async () => {
    const server = fakeServer({ ...healthyServer("/work/app"), "GET /session": [{ id: "s1", title: "First", time: { created: 1, updated: 1 } }] })
    const platform = fakePlatform({ fetch: (input, init) => server.fetch(String(input), init) })
    let global!: GlobalSyncValue
    let sync!: SyncValue
    const Probe = () => {
      global = useGlobalSync()
      sync = useSync()
      return <span data-testid="status">{sync.status}</span>
    }
    const view = render(() => (
      <PlatformProvider value={platform}>
        <LanguageProvider record={memoryRecord("en")}>
          <ServerProvider defaultUrl={BASE_URL}>
            <ServerKey>
              <GlobalSDKProvider>
                <GlobalSyncProvider>
                  <SDKProvider directory="/work/app">
                    <SyncProvider>
                      <Probe />
                    </SyncProvider>
                  </SDKProvider>
                </GlobalSyncProvider>
              </GlobalSDKProvider>
            </ServerKey>
          </ServerProvider>
        </LanguageProvider>
      </PlatformProvider>
    ))
    await waitFor(() => expect(view.getByTestId("status").textContent).toBe("complete"))
    expect(global.ready).toBe(true)
    expect(global.data.project.map((project) => project.worktree)).toEqual(["/work/app"])
    expect(sync.session.get("s1")?.title).toBe("First")
    expect(sync.project?.id).toBe("p1")
    expect(sync.directory).toBe("/work/app")
    view.unmount()
  })
})
