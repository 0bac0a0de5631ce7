import { cleanup, fireEvent, render, waitFor } from "@solidjs/testing-library"
import { afterEach, describe, expect, it, vi } from "vitest"
import { LanguageProvider, memoryRecord } from "../../context/language"
import type { ListedModel, ModelKey } from "../../context/models"
import { ModelList } from "./model-list"

const quill = { id: "quillmark", name: "Quillmark", models: {} }
const other = { id: "acme", name: "Acme", models: {} }
const listed = (provider: typeof quill, id: string, name: string, latest = false) => ({ id, name, latest, provider, limit: { context: 1 } }) as ListedModel

const fake = vi.hoisted(() => ({ set: vi.fn(), hidden: new Set<string>() }))
vi.mock("../../context/local", () => ({
  useLocal: () => ({
    model: {
      list: () => [
        listed(other, "acme-1", "Acme One"),
        listed(quill, "zeta", "Zeta"),
        listed(quill, "large", "Quill Large", true),
        listed(quill, "old", "Old Quill"),
      ],
      visible: (key: ModelKey) => !fake.hidden.has(key.modelID),
      current: () => undefined,
      set: fake.set,
    },
  }),
}))

afterEach(cleanup)

function mount(provider?: string) {
  const onSelect = vi.fn()
  const view = render(() => (
    <LanguageProvider record={memoryRecord("en")}>
      <ModelList provider={provider} onSelect={onSelect} />
    </LanguageProvider>
  ))
  const groups = () =>
    [...view.container.querySelectorAll('[data-slot="list-group"]')].map((group) => [
      group.querySelector('[data-slot="list-header"]')?.textContent,
      ...[...group.querySelectorAll('[data-slot="model-name"]')].map((name) => name.textContent),
    ])
  return { view, groups, onSelect }
}

describe("ModelList", () => {
  it("groups the visible models by provider, popular first, sorted by name", async () => {
    fake.hidden = new Set(["old"])
    const { groups, view } = mount()
    await waitFor(() => expect(groups()).toEqual([["Quillmark", "Quill Large", "Zeta"], ["Acme", "Acme One"]]))
    expect(view.container.querySelector('[data-key="quillmark:large"]')?.textContent).toContain("Latest")
  })

  it("keeps to one provider and picks a model as a recent one", async () => {
    fake.hidden = new Set()
    const { groups, view, onSelect } = mount("acme")
    await waitFor(() => expect(groups()).toEqual([["Acme", "Acme One"]]))
    fireEvent.click(view.container.querySelector('[data-key="acme:acme-1"]')!)
    expect(fake.set).toHaveBeenCalledWith({ providerID: "acme", modelID: "acme-1" }, { recent: true })
    expect(onSelect).toHaveBeenCalled()
  })
})
