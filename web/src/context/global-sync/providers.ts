// The provider list as every reader sees it: deprecated models dropped, and the built-in
// "openrouter" provider with its one free model always offered.

import type { Model, Provider, ProviderList } from "../../sdk"

export const BUILTIN_PROVIDER_ID = "openrouter"
export const BUILTIN_MODEL_ID = "moonshotai/kimi-k2.5"

export function builtinModel(): Model {
  return {
    id: BUILTIN_MODEL_ID,
    providerID: BUILTIN_PROVIDER_ID,
    name: "Kimi K2.5",
    family: "kimi",
    api: { id: BUILTIN_MODEL_ID, url: "https://openrouter.ai/api/v1", npm: "@openrouter/ai-sdk-provider" },
    status: "active",
    headers: {},
    options: {},
    cost: { input: 0, output: 0, cache: { read: 0, write: 0 } },
    limit: { context: 131072, output: 8192 },
    capabilities: {
      temperature: true,
      reasoning: true,
      attachment: false,
      toolcall: true,
      input: { text: true, audio: false, image: false, video: false, pdf: false },
      output: { text: true, audio: false, image: false, video: false, pdf: false },
      interleaved: false,
    },
    release_date: "2025-07-15",
    variants: {},
  }
}

export function builtinProvider(): Provider {
  return {
    id: BUILTIN_PROVIDER_ID,
    name: "OpenRouter",
    source: "custom",
    env: ["OPENROUTER_API_KEY"],
    options: {},
    models: { [BUILTIN_MODEL_ID]: builtinModel() },
  }
}

function withoutDeprecated(provider: Provider): Provider {
  const models: Record<string, Model> = {}
  for (const [id, model] of Object.entries(provider.models ?? {})) {
    if (model?.status !== "deprecated") models[id] = model
  }
  return { ...provider, models }
}

/** Applied to every provider list, global and per directory; `list` may be absent (a failed load). */
export function normalizeProviderList(list?: Partial<ProviderList> | null): ProviderList {
  const all = (Array.isArray(list?.all) ? list.all : []).filter((provider) => provider && typeof provider.id === "string").map(withoutDeprecated)
  const index = all.findIndex((provider) => provider.id === BUILTIN_PROVIDER_ID)
  if (index < 0) all.unshift(builtinProvider())
  else if (!all[index]!.models[BUILTIN_MODEL_ID]) {
    all[index] = { ...all[index]!, models: { ...all[index]!.models, [BUILTIN_MODEL_ID]: builtinModel() } }
  }
  const connected = Array.isArray(list?.connected) ? [...list.connected] : []
  if (!connected.includes(BUILTIN_PROVIDER_ID)) connected.push(BUILTIN_PROVIDER_ID)
  const defaults: Record<string, string> = { ...(list?.default ?? {}) }
  if (!defaults[BUILTIN_PROVIDER_ID]) defaults[BUILTIN_PROVIDER_ID] = BUILTIN_MODEL_ID
  return { all, connected, default: defaults }
}
