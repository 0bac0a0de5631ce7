import { render } from "@solidjs/testing-library"
import { createRoot } from "solid-js"
import { describe, expect, it } from "vitest"
import { LanguageProvider, memoryRecord } from "../../context/language"
import type { ListedModel } from "../../context/models"
import { createFocusSignal } from "./create-focus-signal"
import { ModelTooltip } from "./model-tooltip"

const provider = { id: "quillmark", name: "Quillmark", models: {} }

function show(model: Partial<ListedModel>, tags: { latest?: boolean; free?: boolean } = {}) {
  const full = { id: "quill-large", name: "Quill Large", provider, latest: false, limit: { context: 1_000_000 }, ...model } as ListedModel
  const view = render(() => (
    <LanguageProvider record={memoryRecord("en")}>
      <ModelTooltip model={full} latest={tags.latest} free={tags.free} />
    </LanguageProvider>
  ))
  const slot = (name: string) => view.container.querySelector(`[data-slot="model-tooltip-${name}"]`)?.textContent ?? null
  return { title: slot("title"), inputs: slot("inputs"), reasoning: slot("reasoning"), context: slot("context") }
}

describe("ModelTooltip", () => {
  it("names the provider, the model and its tags, its inputs, reasoning and context", () => {
    const shown = show(
      { capabilities: { reasoning: true, input: { text: true, image: true, pdf: true, audio: false } } },
      { latest: true, free: true },
    )
    expect(shown).toEqual({
      title: "Quillmark Quill Large (Latest, Free)",
      inputs: "Allows: text, image, pdf",
      reasoning: "Allows reasoning",
      context: "Context limit 1,000,000",
    })
  })

  it("names a known maker and leaves out an empty list of inputs", () => {
    const shown = show({ id: "gpt-5", name: "GPT-5", capabilities: { input: {} } })
    expect(shown.title).toBe("OpenAI GPT-5")
    expect(shown.inputs).toBeNull()
    expect(shown.reasoning).toBe("No reasoning")
  })
})

describe("createFocusSignal", () => {
  it("follows the element's focus", () => {
    const input = document.createElement("input")
    document.body.append(input)
    const [focused, dispose] = createRoot((dispose) => [createFocusSignal(input), dispose] as const)
    expect(focused()).toBe(false)
    input.focus()
    expect(focused()).toBe(true)
    input.blur()
    expect(focused()).toBe(false)
    dispose()
    input.remove()
  })
})
