import { createMemoryHistory, MemoryRouter, Route, type RouteSectionProps, useParams } from "@solidjs/router"
import { cleanup, render, waitFor } from "@solidjs/testing-library"
import { type JSX, Show } from "solid-js"
import { afterEach, describe, expect, it } from "vitest"
import { encodeDirectory } from "../pages/directory"
import type { Model } from "../sdk"
import { GlobalSDKProvider } from "./global-sdk"
import { GlobalSyncProvider } from "./global-sync"
import { BASE_URL, fakeServer, healthyServer } from "./global-sync/server.fake"
import { LanguageProvider, memoryRecord } from "./language"
import { LocalProvider, type LocalValue, useLocal } from "./local"
import { ModelsProvider } from "./models"
import { GLOBAL_STORAGE } from "./persist"
import { PlatformProvider } from "./platform"
import { fakePlatform, fakeStorage } from "./platform.fake"
import { SDKProvider } from "./sdk"
import { ServerProvider } from "./server"
import { ServerKey } from "./server-key"
import { SyncProvider } from "./sync"

const DIRECTORY = "/work/app"
const recentDate = new Date(Date.now() - 30 * 86_400_000).toISOString().slice(0, 10)

const model = (id: string, variants: string[] = []): Model => ({
  id,
  name: id,
  family: id,
  release_date: recentDate,
  variants: Object.fromEntries(variants.map((name) => [name, {}])),
})

const quillmark = {
  id: "quillmark",
  name: "Quillmark",
  models: { standard: model("standard", ["low", "high"]), fast: model("fast"), large: model("large") },
}

afterEach(cleanup)

async function mount(stored: { recent?: { providerID: string; modelID: string }[] } = {}) {
  const server = fakeServer({
    ...healthyServer(DIRECTORY),
    "GET /global/event": () => new Response(new ReadableStream(), { headers: { "Content-Type": "text/event-stream" } }),
    "GET /provider": { all: [quillmark, { id: "stubcloud", name: "Stub", models: { pro: model("pro") } }], connected: ["quillmark", "stubcloud"], default: { quillmark: "standard" } },
    "GET /config": { model: "stubcloud/pro" },
    "GET /agent": [
      { name: "build", mode: "primary" },
      { name: "general", mode: "subagent" },
      { name: "plan", mode: "primary", model: { providerID: "quillmark", modelID: "large" } },
      { name: "secret", mode: "primary", hidden: true },
    ],
  })
  const platform = fakePlatform({ fetch: (input, init) => server.fetch(String(input), init) })
  platform.files.set(GLOBAL_STORAGE, fakeStorage({ model: JSON.stringify({ user: [], recent: stored.recent ?? [], variant: {} }) }))
  let local!: LocalValue
  const Probe = () => {
    local = useLocal()
    return <span data-testid="ready">{local.agent.list().length}</span>
  }
  const Directory = (props: RouteSectionProps) => {
    const params = useParams()
    return (
      <SDKProvider directory={DIRECTORY}>
        <SyncProvider>
          <LocalProvider>
            <Show when={params.dir}>{props.children}</Show>
          </LocalProvider>
        </SyncProvider>
      </SDKProvider>
    )
  }
  const history = createMemoryHistory()
  history.set({ value: `/${encodeDirectory(DIRECTORY)}`, replace: true })
  const Root = (props: { children?: JSX.Element }) => <ModelsProvider>{props.children}</ModelsProvider>
  const view = render(() => (
    <PlatformProvider value={platform}>
      <LanguageProvider record={memoryRecord("en")}>
        <ServerProvider defaultUrl={BASE_URL} isSidecar>
          <ServerKey>
            <GlobalSDKProvider>
              <GlobalSyncProvider>
                <MemoryRouter history={history} root={Root}>
                  <Route path="/:dir" component={Directory}>
                    <Route path="/" component={Probe} />
                  </Route>
                </MemoryRouter>
              </GlobalSyncProvider>
            </GlobalSDKProvider>
          </ServerKey>
        </ServerProvider>
      </LanguageProvider>
    </PlatformProvider>
  ))
  await waitFor(() => expect(view.getByTestId("ready").textContent).toBe("2"), { timeout: 5_000 })
  await waitFor(() => expect(local.model.current()).toBeDefined())
  const readStored = () => JSON.parse(platform.storage(GLOBAL_STORAGE).data.get("model") ?? "null")
  return { local, stored: readStored }
}

const current = (local: LocalValue) => local.model.current() && `${local.model.current()!.provider.id}/${local.model.current()!.id}`

describe("the Local context", () => {
  it("offers the primary agents and wraps around when moving through them", async () => {
    const { local } = await mount()
    expect(local.agent.list().map((agent) => agent.name)).toEqual(["build", "plan"])
    expect(local.agent.current()?.name).toBe("build")
    local.agent.move(-1)
    expect(local.agent.current()?.name).toBe("plan")
    // The agent names a model of its own, which becomes its choice.
    expect(current(local)).toBe("quillmark/large")
    local.agent.move(1)
    expect(local.agent.current()?.name).toBe("build")
    local.agent.set("nobody")
    expect(local.agent.current()?.name).toBe("build")
  })

  it("falls back past a configured model of a provider that is not offered to the first usable recent one", async () => {
    const { local } = await mount({ recent: [{ providerID: "quillmark", modelID: "gone" }, { providerID: "quillmark", modelID: "fast" }] })
    expect(current(local)).toBe("quillmark/fast")
  })

  it("remembers a chosen model as recent and visible, and cycles through the recent ones", async () => {
    const { local, stored } = await mount()
    expect(current(local)).toBe("quillmark/standard")
    local.model.set({ providerID: "quillmark", modelID: "fast" }, { recent: true })
    local.model.set({ providerID: "quillmark", modelID: "large" }, { recent: true })
    expect(current(local)).toBe("quillmark/large")
    expect(stored().recent).toEqual([
      { providerID: "quillmark", modelID: "large" },
      { providerID: "quillmark", modelID: "fast" },
    ])
    expect(stored().user).toContainEqual({ providerID: "quillmark", modelID: "fast", visibility: "show" })
    local.model.cycle(1)
    expect(current(local)).toBe("quillmark/fast")
    local.model.cycle(1)
    expect(current(local)).toBe("quillmark/large")
  })

  it("cycles the variant through none, low, high and none", async () => {
    const { local } = await mount()
    expect(local.model.variant.list()).toEqual(["low", "high"])
    const seen = [local.model.variant.current()]
    for (let i = 0; i < 3; i++) {
      local.model.variant.cycle()
      seen.push(local.model.variant.current())
    }
    expect(seen).toEqual([undefined, "low", "high", undefined])
  })
})
