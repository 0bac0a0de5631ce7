import { DialogProvider, useDialog } from "@larkspan/ui/dialog"
import { cleanup, fireEvent, render, waitFor } from "@solidjs/testing-library"
import { onMount } from "solid-js"
import { afterEach, describe, expect, it, vi } from "vitest"
import { LanguageProvider, memoryRecord } from "../../context/language"
import type { ListedModel } from "../../context/models"
import { DialogSelectModelUnpaid, sortProviders } from "./dialog-select-model-unpaid"

const provider = { id: "quillmark", name: "Quillmark", models: {} }
const listed = (id: string, name: string, latest = false) => ({ id, name, latest, provider, limit: { context: 1 } }) as ListedModel

const fake = vi.hoisted(() => ({ set: vi.fn(), models: [] as ListedModel[] }))
vi.mock("../../context/local", () => ({
  useLocal: () => ({ model: { list: () => fake.models, current: () => undefined, set: fake.set } }),
}))
vi.mock("../../context/models", async (original) => ({
  ...(await original<typeof import("../../context/models")>()),
  useProviders: () => ({ popular: () => [provider] }),
}))

window.scrollTo = () => {}
afterEach(cleanup)

describe("DialogSelectModelUnpaid", () => {
  it("lists the free models with their tags and picks one as a recent model", async () => {
    fake.models = [listed("quill-large", "Quill Large", true), listed("quill-mini", "Quill Mini")]
    const Opener = () => {
      const dialog = useDialog()
      onMount(() => dialog.show(() => <DialogSelectModelUnpaid />))
      return null
    }
    render(() => (
      <LanguageProvider record={memoryRecord("en")}>
        <DialogProvider>
          <Opener />
        </DialogProvider>
      </LanguageProvider>
    ))
    const row = await waitFor(() => document.querySelector<HTMLElement>('[data-key="quillmark:quill-large"]')!)
    expect(row.textContent).toBe("Quill LargeFreeLatest")
    expect(document.body.textContent).toContain("Quillmark")
    fireEvent.click(row)
    expect(fake.set).toHaveBeenCalledWith({ providerID: "quillmark", modelID: "quill-large" }, { recent: true })
  })

  it("orders popular providers first, the others by name", () => {
    const named = (id: string, name: string) => ({ id, name, models: {} })
    expect(sortProviders([named("z", "Zeta"), named("quillmark", "Quillmark"), named("a", "Alpha")]).map((p) => p.id)).toEqual([
      "quillmark",
      "a",
      "z",
    ])
  })
})
