import { DialogProvider } from "@larkspan/ui/dialog"
import { cleanup, render, waitFor } from "@solidjs/testing-library"
import { afterEach, describe, expect, it, vi } from "vitest"
import { DEEP_LINK_EVENTS } from "../desktop/deep-links"
import { LanguageProvider, memoryRecord } from "./language"
import { GLOBAL_STORAGE } from "./persist"
import { PlatformProvider } from "./platform"
import { fakePlatform } from "./platform.fake"
import { ServerProvider } from "./server"
import { UserProvider, type UserValue, useUser } from "./user"

const SERVER = "http://127.0.0.1:4096"

// The dialog's scroll lock calls this, which jsdom does not implement.
window.scrollTo = () => {}

afterEach(() => {
  cleanup()
  delete window.__FERNCAST__
})

async function mount(queued: string[] = [], answer = () => new Response("true")) {
  window.__FERNCAST__ = { deepLinks: [...queued] }
  const fetch = vi.fn(async (_input: RequestInfo | URL, _init?: RequestInit) => answer())
  const openLink = vi.fn()
  const platform = fakePlatform({ fetch, openLink })
  let user!: UserValue
  const Probe = () => {
    user = useUser()
    return <span data-testid="ready" />
  }
  const view = render(() => (
    <PlatformProvider value={platform}>
      <LanguageProvider record={memoryRecord("en")}>
        <DialogProvider>
          <ServerProvider defaultUrl={SERVER} isSidecar>
            <UserProvider>
              <Probe />
            </UserProvider>
          </ServerProvider>
        </DialogProvider>
      </LanguageProvider>
    </PlatformProvider>
  ))
  await waitFor(() => expect(view.getByTestId("ready")).toBeTruthy())
  const keyRequests = () => fetch.mock.calls.filter(([input]) => String(input).endsWith("/auth/quillmark"))
  const stored = () => JSON.parse(platform.storage(GLOBAL_STORAGE).data.get("user.v1") ?? "null")
  const dialog = () => document.querySelector('[data-dialog="confirm-sign-in"]')
  return { view, user, openLink, keyRequests, stored, dialog }
}

const announce = (urls: string[]) => {
  for (const name of DEEP_LINK_EVENTS) window.dispatchEvent(new CustomEvent(name, { detail: { urls } }))
}

const ADA = `larkspan://auth?user=${encodeURIComponent(JSON.stringify({ id: "acct_ada", name: "Ada Lovelace" }))}`

describe("the User context", () => {
  it("takes a link silently after login(), sends the key and remembers the user", async () => {
    const { user, openLink, keyRequests, stored, dialog } = await mount()
    user.login()
    expect(openLink).toHaveBeenCalledWith(expect.stringMatching(/\/login\?source=desktop$/))
    announce([ADA])
    await waitFor(() => expect(user.state.isLoggedIn).toBe(true))
    expect(dialog()).toBeNull()
    expect(keyRequests()).toHaveLength(1)
    const [input, init] = keyRequests()[0]!
    expect(String(input)).toBe(`${SERVER}/auth/quillmark`)
    expect(init).toMatchObject({ method: "PUT", headers: { "Content-Type": "application/json" } })
    expect(JSON.parse(String(init!.body))).toEqual({ type: "api", key: "acct_ada" })
    expect(stored()).toEqual({ user: { id: "acct_ada", name: "Ada Lovelace" }, isLoggedIn: true })
    user.logout()
    expect(user.state).toEqual({ user: null, isLoggedIn: false })
  })

  it("asks once for a link announced on both events, and sends nothing when dismissed", async () => {
    const { user, keyRequests, dialog } = await mount()
    announce([ADA])
    await waitFor(() => expect(dialog()).not.toBeNull())
    expect(document.querySelectorAll('[data-dialog="confirm-sign-in"]')).toHaveLength(1)
    expect(dialog()!.textContent).toContain("Ada Lovelace")
    ;(document.querySelector('[data-action="sign-in-cancel"]') as HTMLElement).click()
    await waitFor(() => expect(dialog()).toBeNull())
    expect(keyRequests()).toHaveLength(0)
    expect(user.state.isLoggedIn).toBe(false)
  })

  it("takes queued sign-in links at start, leaving other links queued, and asks before using them", async () => {
    const { user, keyRequests, dialog } = await mount(["ferncast://open-project?directory=%2Ftmp", ` "${ADA}" `])
    expect(window.__FERNCAST__?.deepLinks).toEqual(["ferncast://open-project?directory=%2Ftmp"])
    await waitFor(() => expect(dialog()).not.toBeNull())
    ;(document.querySelector('[data-action="sign-in-confirm"]') as HTMLElement).click()
    await waitFor(() => expect(user.state.isLoggedIn).toBe(true))
    expect(keyRequests()).toHaveLength(1)
  })

  it("does not remember the user when the server refuses the key", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {})
    const { user, keyRequests } = await mount([], () => new Response("bad key", { status: 400 }))
    user.login()
    announce([ADA])
    await waitFor(() => expect(keyRequests()).toHaveLength(1))
    await waitFor(() => expect(error).toHaveBeenCalledWith("[deep-link:user] Failed to sync auth token", expect.anything()))
    expect(user.state.isLoggedIn).toBe(false)
    error.mockRestore()
  })
})
