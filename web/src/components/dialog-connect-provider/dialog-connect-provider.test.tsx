import { DialogProvider, useDialog } from "@larkspan/ui/dialog"
import { ToastRegion } from "@larkspan/ui/toast"
import { cleanup, fireEvent, render } from "@solidjs/testing-library"
import { onMount } from "solid-js"
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import { LanguageProvider, memoryRecord } from "../../context/language"
import type { ProviderAuthMethod } from "../../sdk"
import { DialogConnectProvider } from "./dialog-connect-provider"

const fake = vi.hoisted(() => ({
  methods: {} as Record<string, ProviderAuthMethod[]>,
  authorize: vi.fn(),
  callback: vi.fn(),
  authSet: vi.fn(),
  dispose: vi.fn(),
  openLink: vi.fn(),
}))
vi.mock("../../context/global-sdk", () => ({
  useGlobalSDK: () => ({
    client: {
      provider: { oauth: { authorize: fake.authorize, callback: fake.callback } },
      auth: { set: fake.authSet },
      global: { dispose: fake.dispose },
    },
  }),
}))
vi.mock("../../context/global-sync", () => ({
  useGlobalSync: () => ({
    data: { provider: { all: [{ id: "stubcloud", name: "Stub Cloud", models: {} }] }, provider_auth: fake.methods, config: {} },
  }),
}))
vi.mock("../../context/platform", () => ({ usePlatform: () => ({ openLink: fake.openLink }) }))
vi.mock("../../context/models", async (original) => ({
  ...(await original<typeof import("../../context/models")>()),
  useProviders: () => ({ all: () => [], popular: () => [] }),
}))

window.scrollTo = () => {}

const oauth = (label: string): ProviderAuthMethod => ({ type: "oauth", label })
const api: ProviderAuthMethod = { type: "api", label: "API key" }
const answer = (url = "https://auth.example.test/authorize", method = "code") => ({
  data: { url, method, instructions: "Code: QX-42" },
})
const later = <T,>(ms: number, value: T) => new Promise<T>((resolve) => setTimeout(() => resolve(value), ms))

function open(methods: ProviderAuthMethod[]) {
  fake.methods = { stubcloud: methods }
  const Opener = () => {
    const dialog = useDialog()
    onMount(() => dialog.show(() => <DialogConnectProvider provider="stubcloud" />))
    return null
  }
  render(() => (
    <LanguageProvider record={memoryRecord("en")}>
      <DialogProvider>
        <Opener />
        <ToastRegion />
      </DialogProvider>
    </LanguageProvider>
  ))
}

const slot = (name: string) => document.querySelector(`[data-slot="${name}"]`)
const dialogShown = (name: string) => document.querySelector(`[data-dialog="${name}"]`) !== null

beforeEach(() => {
  vi.useFakeTimers()
  for (const mock of [fake.authorize, fake.callback, fake.authSet, fake.dispose, fake.openLink]) mock.mockReset()
  fake.dispose.mockResolvedValue({ data: true })
})
afterEach(() => {
  cleanup()
  vi.useRealTimers()
})

describe("DialogConnectProvider", () => {
  it.each([
    { answeredAt: 300, shownAt: 1000 },
    { answeredAt: 1500, shownAt: 1500 },
  ])("an authorization answered after $answeredAt ms is shown at $shownAt ms", async ({ answeredAt, shownAt }) => {
    fake.authorize.mockImplementation(() => later(answeredAt, answer()))
    open([oauth("Sign in")])
    await vi.advanceTimersByTimeAsync(shownAt - 1)
    expect(slot("connect-provider-pending")).not.toBeNull()
    expect(slot("connect-provider-oauth-code")).toBeNull()
    await vi.advanceTimersByTimeAsync(1)
    expect(slot("connect-provider-oauth-code")).not.toBeNull()
    expect(fake.openLink).toHaveBeenCalledWith("https://auth.example.test/authorize")
  })

  it("starts a lone OAuth method at once, and Back returns to the provider list", async () => {
    fake.authorize.mockResolvedValue(answer())
    open([oauth("Sign in")])
    await vi.advanceTimersByTimeAsync(1000)
    expect(fake.authorize).toHaveBeenCalledWith({ providerID: "stubcloud", method: 0 })
    fireEvent.click(document.querySelector('[data-action="connect-provider-back"]')!)
    await vi.advanceTimersByTimeAsync(10)
    expect(dialogShown("select-provider")).toBe(true)
  })

  it("with two methods, Back from either method's form returns to the method list", async () => {
    fake.authorize.mockResolvedValue(answer())
    open([api, oauth("Sign in")])
    await vi.advanceTimersByTimeAsync(10)
    for (const index of [0, 1]) {
      const rows = document.querySelectorAll<HTMLElement>('[data-slot="connect-provider-methods"] [data-key]')
      fireEvent.click(rows[index]!)
      await vi.advanceTimersByTimeAsync(1000)
      expect(slot("connect-provider-methods")).toBeNull()
      fireEvent.click(document.querySelector('[data-action="connect-provider-back"]')!)
      await vi.advanceTimersByTimeAsync(10)
      expect(slot("connect-provider-methods")).not.toBeNull()
      expect(dialogShown("connect-provider")).toBe(true)
    }
  })

  it("ignores an authorization that answers after Back", async () => {
    fake.authorize.mockImplementation(() => later(500, answer()))
    open([api, oauth("Sign in")])
    await vi.advanceTimersByTimeAsync(10)
    fireEvent.click(document.querySelectorAll<HTMLElement>('[data-slot="connect-provider-methods"] [data-key]')[1]!)
    await vi.advanceTimersByTimeAsync(100)
    fireEvent.click(document.querySelector('[data-action="connect-provider-back"]')!)
    await vi.advanceTimersByTimeAsync(2000)
    expect(slot("connect-provider-methods")).not.toBeNull()
    expect(fake.openLink).not.toHaveBeenCalled()
  })

  it("refuses an authorization address that is not http or https: failed, neither opened nor linked", async () => {
    fake.authorize.mockResolvedValue(answer("javascript:alert(1)"))
    open([oauth("Sign in")])
    await vi.advanceTimersByTimeAsync(1000)
    expect(slot("connect-provider-failed")?.textContent).toContain("Authorization failed")
    expect(slot("connect-provider-visit")).toBeNull()
    expect(fake.openLink).not.toHaveBeenCalled()
  })

  it("shows the server's refusal of a code in the field, then completes with the right code", async () => {
    fake.authorize.mockResolvedValue(answer())
    fake.callback.mockRejectedValueOnce({ data: { message: "That code has expired" } }).mockResolvedValueOnce({ data: true })
    open([oauth("Sign in")])
    await vi.advanceTimersByTimeAsync(1000)
    const input = document.querySelector<HTMLInputElement>('input[name="code"]')!
    const form = slot("connect-provider-oauth-code") as HTMLFormElement
    fireEvent.submit(form)
    await vi.advanceTimersByTimeAsync(10)
    expect(form.textContent).toContain("Authorization code is required")
    fireEvent.input(input, { target: { value: "WRONG" } })
    fireEvent.submit(form)
    await vi.advanceTimersByTimeAsync(10)
    expect(form.textContent).toContain("That code has expired")
    fireEvent.submit(form)
    await vi.advanceTimersByTimeAsync(200)
    expect(fake.callback).toHaveBeenLastCalledWith({ providerID: "stubcloud", method: 0, code: "WRONG" })
    expect(fake.dispose).toHaveBeenCalled()
    expect(document.body.textContent).toContain("Stub Cloud connected")
  })

  it("shows the confirmation code of an 'auto' authorization and completes when the callback answers", async () => {
    fake.authorize.mockResolvedValue(answer("https://auth.example.test/device", "auto"))
    fake.callback.mockImplementation(() => later(3000, { data: true }))
    open([oauth("Sign in")])
    await vi.advanceTimersByTimeAsync(1000)
    expect(document.querySelector<HTMLInputElement>('input[name="confirmationCode"]')?.value).toBe("QX-42")
    expect(fake.callback).toHaveBeenCalledWith({ providerID: "stubcloud", method: 0 })
    await vi.advanceTimersByTimeAsync(3200)
    expect(document.body.textContent).toContain("Stub Cloud connected")
  })

  it("keeps a refused API key and shows the server's message; a failed dispose still completes", async () => {
    fake.authSet.mockRejectedValueOnce({ data: { message: "Key rejected by provider" } }).mockResolvedValueOnce({ data: true })
    fake.dispose.mockRejectedValue(new Error("dispose failed"))
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {})
    open([api])
    await vi.advanceTimersByTimeAsync(10)
    const input = document.querySelector<HTMLInputElement>('input[name="apiKey"]')!
    fireEvent.input(input, { target: { value: "sk-typed" } })
    fireEvent.submit(slot("connect-provider-api-key")!)
    await vi.advanceTimersByTimeAsync(10)
    expect(document.body.textContent).toContain("Key rejected by provider")
    expect(input.value).toBe("sk-typed")
    expect(dialogShown("connect-provider")).toBe(true)

    fireEvent.submit(slot("connect-provider-api-key")!)
    await vi.advanceTimersByTimeAsync(200)
    expect(fake.authSet).toHaveBeenLastCalledWith({ providerID: "stubcloud", auth: { type: "api", key: "sk-typed" } })
    expect(consoleError).toHaveBeenCalled()
    expect(document.body.textContent).toContain("Stub Cloud connected")
    consoleError.mockRestore()
  })
})
