import { DialogProvider, useDialog } from "@larkspan/ui/dialog"
import { ToastRegion } from "@larkspan/ui/toast"
import { cleanup, fireEvent, render, waitFor } from "@solidjs/testing-library"
import { onMount } from "solid-js"
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import { LanguageProvider, memoryRecord } from "../../context/language"
import { DialogCustomProvider } from "./dialog-custom-provider"

const fake = vi.hoisted(() => ({ authSet: vi.fn(), updateConfig: vi.fn() }))
vi.mock("../../context/global-sdk", () => ({ useGlobalSDK: () => ({ client: { auth: { set: fake.authSet } } }) }))
vi.mock("../../context/global-sync", () => ({
  useGlobalSync: () => ({
    data: {
      provider: { all: [{ id: "quillmark", name: "Quillmark" }, { id: "retired", name: "Retired" }] },
      config: { disabled_providers: ["retired", "other"] },
    },
    updateConfig: fake.updateConfig,
  }),
}))
vi.mock("../../context/platform", () => ({ usePlatform: () => ({ openLink: vi.fn() }) }))

window.scrollTo = () => {}

function open() {
  const Opener = () => {
    const dialog = useDialog()
    onMount(() => dialog.show(() => <DialogCustomProvider back="close" />))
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

const field = (name: string) => document.querySelector<HTMLInputElement>(`input[name="${name}"]`)!
const type = (name: string, value: string) => fireEvent.input(field(name), { target: { value } })
const form = () => document.querySelector<HTMLFormElement>('[data-slot="custom-provider-form"]')!

beforeEach(() => {
  fake.authSet.mockReset().mockResolvedValue({ data: true })
  fake.updateConfig.mockReset().mockResolvedValue(undefined)
})
afterEach(cleanup)

describe("DialogCustomProvider", () => {
  it("re-adds a disabled provider: stores the key, configures it and takes it off the disabled list", async () => {
    open()
    await waitFor(() => expect(field("providerID")).toBeTruthy())
    type("providerID", "retired")
    type("name", "Retired again")
    type("baseURL", "http://127.0.0.1:9000/v1")
    type("apiKey", "sk-local")
    type("model-id-0", "small")
    type("model-name-0", "Small")
    fireEvent.submit(form())
    await waitFor(() => expect(fake.updateConfig).toHaveBeenCalled())
    expect(fake.authSet).toHaveBeenCalledWith({ providerID: "retired", auth: { type: "api", key: "sk-local" } })
    expect(fake.updateConfig).toHaveBeenCalledWith({
      provider: {
        retired: {
          npm: "@ai-sdk/openai-compatible",
          name: "Retired again",
          options: { baseURL: "http://127.0.0.1:9000/v1" },
          models: { small: { name: "Small" } },
        },
      },
      disabled_providers: ["other"],
    })
    await waitFor(() => expect(document.body.textContent).toContain("Retired again connected"))
  })

  it("shows errors at their rows, keeping rows and errors in step, and sends nothing", async () => {
    open()
    await waitFor(() => expect(field("providerID")).toBeTruthy())
    fireEvent.click(document.querySelector<HTMLButtonElement>('[data-slot="custom-provider-models"] > button')!)
    type("model-id-0", "same")
    type("model-name-0", "One")
    type("model-id-1", "same")
    type("model-name-1", "Two")
    fireEvent.submit(form())
    await waitFor(() => expect(form().textContent).toContain("Duplicate"))
    expect(form().textContent).toContain("Provider ID is required")
    // Removing the first row moves the duplicate's row up, and its error leaves with the removed row.
    fireEvent.click(document.querySelector<HTMLButtonElement>('[aria-label="Remove model"]')!)
    expect(document.querySelectorAll('[data-slot="custom-provider-model-row"]')).toHaveLength(1)
    expect(form().textContent).toContain("Duplicate")
    expect(fake.authSet).not.toHaveBeenCalled()
    expect(fake.updateConfig).not.toHaveBeenCalled()
  })

  it("keeps the dialog and shows the server's message when saving fails", async () => {
    fake.updateConfig.mockRejectedValue({ data: { message: "Config is read-only" } })
    open()
    await waitFor(() => expect(field("providerID")).toBeTruthy())
    type("providerID", "mine")
    type("name", "Mine")
    type("baseURL", "https://llm.example.test/v1")
    type("apiKey", "{env:MINE_KEY}")
    type("model-id-0", "m")
    type("model-name-0", "M")
    fireEvent.submit(form())
    await waitFor(() => expect(document.body.textContent).toContain("Config is read-only"))
    expect(fake.authSet).not.toHaveBeenCalled()
    expect(fake.updateConfig.mock.calls[0]?.[0].provider.mine.env).toEqual(["MINE_KEY"])
    expect(field("providerID").value).toBe("mine")
  })
})
