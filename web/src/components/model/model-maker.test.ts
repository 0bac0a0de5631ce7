import { describe, expect, it } from "vitest"
import { makerKey, modelInputs, modelReasons } from "./model-maker"

describe("model maker", () => {
  it.each([
    ["claude-sonnet-4", "Claude Sonnet 4", "model.provider.anthropic"],
    ["gpt-5", "GPT-5", "model.provider.openai"],
    ["anthropic-gpt", "Mixed", "model.provider.anthropic"],
    ["pro3", "Pro 3", "model.provider.openai"],
    ["codex-mini", "Codex Mini", "model.provider.openai"],
    ["gemini-2.5-pro", "Gemini 2.5 Pro", "model.provider.google"],
    ["grok-4", "Grok 4", "model.provider.xai"],
    ["llama-4", "Llama 4", "model.provider.meta"],
    ["quill-standard", "Quill Standard", undefined],
  ])("%s %s → %s", (id, name, key) => expect(makerKey({ id, name })).toBe(key))
})

describe("model inputs and reasoning", () => {
  it.each([
    { model: { capabilities: { input: { pdf: true, text: true, image: false } } }, inputs: ["text", "pdf"] },
    { model: { capabilities: {} }, inputs: [] },
    { model: { modalities: { input: ["text", "3d"] } }, inputs: ["text", "3d"] },
    { model: {}, inputs: [] },
  ])("$inputs", ({ model, inputs }) => expect(modelInputs(model)).toEqual(inputs))

  it.each([
    { model: { capabilities: { reasoning: true } }, reasons: true },
    { model: { capabilities: {}, reasoning: true }, reasons: false },
    { model: { reasoning: true }, reasons: true },
  ])("reasons $reasons", ({ model, reasons }) => expect(modelReasons(model)).toBe(reasons))
})
