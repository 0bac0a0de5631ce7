// The Notification and Permission contexts against a fake server: events are handed to the
// GlobalSDK hub as the event stream would, and the answers the contexts send are counted.

import { createMemoryHistory, MemoryRouter, Route, type RouteSectionProps } from "@solidjs/router"
import { cleanup, render, waitFor } from "@solidjs/testing-library"
import { afterEach, describe, expect, it, vi } from "vitest"
import { encodeDirectory } from "../pages/directory"
import type { ServerEvent } from "../sdk"
import { soundSrc } from "../sounds"
import { type GlobalSDKValue, GlobalSDKProvider, useGlobalSDK } from "./global-sdk"
import { GlobalSyncProvider, type GlobalSyncValue, useGlobalSync } from "./global-sync"
import { BASE_URL, fakeServer, healthyServer, json } from "./global-sync/server.fake"
import { LanguageProvider, memoryRecord } from "./language"
import { NotificationProvider, type NotificationValue, useNotification } from "./notification"
import { GLOBAL_STORAGE } from "./persist"
import { PermissionProvider, type PermissionValue, usePermission } from "./permission"
import { PlatformProvider } from "./platform"
import { fakePlatform, fakeStorage } from "./platform.fake"
import { ServerProvider } from "./server"
import { ServerKey } from "./server-key"
import { SettingsProvider } from "./settings"

const DIRECTORY = "/work/app"
const SESSION = "ses_1"
const edit = (id: string, sessionID = SESSION, permission = "edit") => ({ id, sessionID, permission, patterns: [], metadata: {} })
const respondRoute = (id: string, sessionID = SESSION) => `POST /session/${sessionID}/permissions/${id}`

afterEach(() => {
  cleanup()
  vi.unstubAllGlobals()
})

async function mount(options: { stored?: Record<string, string>; path?: string; answers?: Record<string, unknown> } = {}) {
  const server = fakeServer({
    ...healthyServer(DIRECTORY),
    "GET /global/event": () => new Response(new ReadableStream(), { headers: { "Content-Type": "text/event-stream" } }),
    ...options.answers,
  })
  const notify = vi.fn(async () => {})
  const platform = fakePlatform({ fetch: (input, init) => server.fetch(String(input), init), notify })
  const storage = fakeStorage(options.stored)
  platform.files.set(GLOBAL_STORAGE, storage)
  let permission!: PermissionValue
  let notification!: NotificationValue
  let global!: GlobalSDKValue
  let sync!: GlobalSyncValue
  const Probe = () => {
    sync = useGlobalSync()
    permission = usePermission()
    notification = useNotification()
    global = useGlobalSDK()
    return <span data-testid="ready" />
  }
  const Root = (props: RouteSectionProps) => (
    <SettingsProvider>
      <PermissionProvider>
        <NotificationProvider>
          <Probe />
          {props.children}
        </NotificationProvider>
      </PermissionProvider>
    </SettingsProvider>
  )
  const history = createMemoryHistory()
  history.set({ value: options.path ?? "/", replace: true })
  const view = render(() => (
    <PlatformProvider value={platform}>
      <LanguageProvider record={memoryRecord("en")}>
        <ServerProvider defaultUrl={BASE_URL} isSidecar>
          <ServerKey>
            <GlobalSDKProvider>
              <GlobalSyncProvider>
                <MemoryRouter history={history} root={Root}>
                  <Route path="*" component={() => null} />
                </MemoryRouter>
              </GlobalSyncProvider>
            </GlobalSDKProvider>
          </ServerKey>
        </ServerProvider>
      </LanguageProvider>
    </PlatformProvider>
  ))
  await waitFor(() => expect(view.getByTestId("ready")).toBeTruthy())
  const emit = (type: string, properties: Record<string, unknown>, directory = DIRECTORY) =>
    global.event.emit(directory, { type, properties } satisfies ServerEvent)
  return { server, notify, storage, emit, sync: () => sync, permission: () => permission, notification: () => notification }
}

describe("Permission", () => {
  it("answers an edit request once, and again when the earlier answer failed", async () => {
    let fail = true
    const app = await mount({
      answers: { [respondRoute("per_a")]: () => (fail ? json({ data: { message: "busy" } }, 500) : true) },
    })
    app.permission().toggleAutoAccept(SESSION, DIRECTORY)
    app.emit("permission.asked", edit("per_a"))
    await waitFor(() => expect(app.server.calls(respondRoute("per_a"))).toHaveLength(1))
    await new Promise((resolve) => setTimeout(resolve, 10))
    fail = false
    app.emit("permission.asked", edit("per_a"))
    await waitFor(() => expect(app.server.calls(respondRoute("per_a"))).toHaveLength(2))
    app.emit("permission.asked", edit("per_a"))
    await new Promise((resolve) => setTimeout(resolve, 10))
    expect(app.server.calls(respondRoute("per_a"))).toHaveLength(2)
  })

  it("never answers bash, nor sessions without auto-accept", async () => {
    const app = await mount({ answers: { [respondRoute("per_b")]: true, [respondRoute("per_c", "ses_2")]: true } })
    app.permission().toggleAutoAccept(SESSION, DIRECTORY)
    app.emit("permission.asked", edit("per_b", SESSION, "bash"))
    app.emit("permission.asked", edit("per_c", "ses_2"))
    await new Promise((resolve) => setTimeout(resolve, 20))
    expect(app.server.calls(respondRoute("per_b"))).toHaveLength(0)
    expect(app.server.calls(respondRoute("per_c", "ses_2"))).toHaveLength(0)
    expect(app.permission().autoResponds(edit("per_b", SESSION, "bash"), DIRECTORY)).toBe(false)
    expect(app.permission().autoResponds(edit("per_x"), DIRECTORY)).toBe(true)
  })

  it("enabling answers the session's pending edits at once, and disabling stops it in one write", async () => {
    const app = await mount({
      stored: { permission: JSON.stringify({ autoAcceptEdits: { [SESSION]: false } }) },
      answers: {
        "GET /permission": [edit("per_1"), edit("per_2"), edit("per_3", SESSION, "bash"), edit("per_4", "ses_other")],
        [respondRoute("per_1")]: true,
        [respondRoute("per_2")]: true,
      },
    })
    app.permission().toggleAutoAccept(SESSION, DIRECTORY)
    await waitFor(() => {
      expect(app.server.calls(respondRoute("per_1"))).toHaveLength(1)
      expect(app.server.calls(respondRoute("per_2"))).toHaveLength(1)
    })
    expect(app.server.calls(respondRoute("per_3"))).toHaveLength(0)
    expect(app.server.calls(respondRoute("per_4", "ses_other"))).toHaveLength(0)
    const stored = JSON.parse(app.storage.data.get("permission")!)
    expect(stored.autoAcceptEdits).toEqual({ [`${encodeDirectory(DIRECTORY)}/${SESSION}`]: true })

    app.permission().toggleAutoAccept(SESSION, DIRECTORY)
    expect(app.permission().isAutoAccepting(SESSION, DIRECTORY)).toBe(false)
    expect(JSON.parse(app.storage.data.get("permission")!).autoAcceptEdits).toEqual({})
  })

  it("is meaningful only where the project's configuration asks before edits", async () => {
    const asking = await mount({ path: `/${encodeDirectory(DIRECTORY)}/session`, answers: { "GET /config": { permission: { edit: "ask" } } } })
    // The directory's page loads its store; here the test asks for it.
    asking.sync().child(DIRECTORY)
    await waitFor(() => expect(asking.permission().permissionsEnabled()).toBe(true))
    cleanup()
    const home = await mount({ answers: { "GET /config": { permission: { edit: "ask" } } } })
    expect(home.permission().permissionsEnabled()).toBe(false)
  })
})

describe("Notification", () => {
  it("records, sounds and notifies a finished turn; markViewed clears the count", async () => {
    const played: string[] = []
    vi.stubGlobal(
      "Audio",
      vi.fn(function (src: string) {
        played.push(src)
        return { currentTime: 0, play: async () => {}, pause: () => {}, addEventListener: () => {}, removeAttribute: () => {}, load: () => {} }
      }),
    )
    const app = await mount()
    app.emit("session.idle", { sessionID: SESSION })
    app.emit("session.error", { sessionID: SESSION, error: "quota exceeded" })
    expect(app.notification().session.unseenCount(SESSION)).toBe(2)
    expect(app.notification().session.unseenHasError(SESSION)).toBe(true)
    expect(app.notify).toHaveBeenCalledWith("Response ready", SESSION, `/${encodeDirectory(DIRECTORY)}/session/${SESSION}`)
    // Errors are not notified by default, but their sound plays like the agent's.
    expect(app.notify).toHaveBeenCalledTimes(1)
    // Clips exist once scripts/make-sounds.sh has run; without them the ids play nothing.
    expect(played).toEqual([soundSrc("staplebops-01"), soundSrc("nope-03")].filter(Boolean))
    const stored = JSON.parse(app.storage.data.get("notification")!)
    expect(stored.list.map((record: { type: string }) => record.type)).toEqual(["turn-complete", "error"])

    app.notification().session.markViewed(SESSION)
    expect(app.notification().session.unseenCount(SESSION)).toBe(0)
    expect(app.notification().session.unseenHasError(SESSION)).toBe(false)
  })

  it("prunes records older than 30 days when the stored list is read", async () => {
    const old = { directory: DIRECTORY, time: Date.now() - 31 * 86_400_000, viewed: false, type: "turn-complete", session: "ses_old" }
    const fresh = { ...old, time: Date.now() - 1000, session: "ses_new" }
    const app = await mount({ stored: { notification: JSON.stringify({ list: [old, fresh] }) } })
    await waitFor(() => expect(app.notification().session.unseenCount("ses_new")).toBe(1))
    expect(app.notification().session.unseenCount("ses_old")).toBe(0)
  })
})
