// Who made a model, read from its id and name. The tests are plain substring tests on the
// lower-case text "id name", so any "o3" inside an id counts as OpenAI.

const MAKERS: readonly { key: string; hints: readonly string[] }[] = [
  { key: "model.provider.anthropic", hints: ["claude", "anthropic"] },
  { key: "model.provider.openai", hints: ["gpt", "o1", "o2", "o3", "o4", "codex", "openai"] },
  { key: "model.provider.google", hints: ["gemini", "palm", "bard", "google"] },
  { key: "model.provider.xai", hints: ["grok", "xai"] },
  { key: "model.provider.meta", hints: ["llama", "meta"] },
]

/** The dictionary key of the model's maker, or none when the provider's own name should be shown. */
export function makerKey(model: { id: string; name: string }): string | undefined {
  const text = `${model.id} ${model.name}`.toLowerCase()
  return MAKERS.find((maker) => maker.hints.some((hint) => text.includes(hint)))?.key
}

const INPUTS = ["text", "image", "audio", "video", "pdf"] as const

/** The kinds of input a model takes, from its capabilities, else from its modalities. */
export function modelInputs(model: {
  capabilities?: { input?: Partial<Record<(typeof INPUTS)[number], boolean>> }
  modalities?: { input?: string[] }
}): string[] {
  if (model.capabilities) return INPUTS.filter((input) => model.capabilities?.input?.[input] === true)
  return [...(model.modalities?.input ?? [])]
}

/** Whether a model reasons: its capability when it has capabilities, else its own flag. */
export function modelReasons(model: { capabilities?: { reasoning?: boolean }; reasoning?: boolean }): boolean {
  return model.capabilities ? model.capabilities.reasoning === true : model.reasoning === true
}
