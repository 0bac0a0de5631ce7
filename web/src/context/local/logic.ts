// The pure rules of the per-directory choice of agent and model: which agents the prompt may
// address, stepping through them, and the fallbacks that pick a usable model.

import type { Agent, ProviderList } from "../../sdk"
import type { ModelKey } from "../models/logic"

/** The agents a person may choose: not sub-agents, not hidden, in the server's order. */
export function selectableAgents(agents: readonly Agent[]): Agent[] {
  return agents.filter((agent) => agent.mode !== "subagent" && !agent.hidden)
}

/** The position `step` away from `current` in a list of `length`, wrapping at both ends. */
export function wrapIndex(current: number, step: number, length: number): number {
  if (length <= 0) return -1
  const next = current + step
  if (next < 0) return length - 1
  if (next >= length) return 0
  return next
}

/** The agent `step` away from the one named `current` (one not listed counts as position -1). */
export function moveAgent(agents: readonly Agent[], current: string | undefined, step: number): Agent | undefined {
  const position = agents.findIndex((agent) => agent.name === current)
  return agents[wrapIndex(position, step, agents.length)]
}

/**
 * A configured "provider/model" value: split at the first "/" only, so that a model id that
 * itself holds "/" stays whole ("openrouter/moonshotai/kimi-k2.5").
 */
export function parseConfiguredModel(value: unknown): ModelKey | undefined {
  if (typeof value !== "string") return undefined
  const slash = value.indexOf("/")
  if (slash <= 0 || slash === value.length - 1) return undefined
  return { providerID: value.slice(0, slash), modelID: value.slice(slash + 1) }
}

/** The provider lists a model key is checked against: everything known, and what is connected. */
export interface ProviderLists {
  all: ProviderList["all"]
  connected: readonly { id: string }[]
  default: Record<string, string>
}

/** A key names a model of a known, connected provider. */
export function isValidKey(key: ModelKey | undefined, providers: ProviderLists): key is ModelKey {
  if (!key) return false
  const provider = providers.all.find((item) => item.id === key.providerID)
  if (!provider?.models?.[key.modelID]) return false
  return providers.connected.some((item) => item.id === key.providerID)
}

/** The default model: the configured one, then the recent ones, then each connected provider's default and first model. */
export function defaultModel(input: {
  configured: unknown
  recent: readonly ModelKey[]
  providers: ProviderLists
}): ModelKey | undefined {
  const candidates: (ModelKey | undefined)[] = [parseConfiguredModel(input.configured), ...input.recent]
  for (const connected of input.providers.connected) {
    const provider = input.providers.all.find((item) => item.id === connected.id)
    const preferred = input.providers.default[connected.id]
    if (preferred) candidates.push({ providerID: connected.id, modelID: preferred })
    const first = provider && Object.keys(provider.models ?? {})[0]
    if (first) candidates.push({ providerID: connected.id, modelID: first })
  }
  return candidates.find((key) => isValidKey(key, input.providers))
}

/** The first valid key among the ones given, in order. */
export function firstValid(keys: readonly (ModelKey | undefined)[], providers: ProviderLists): ModelKey | undefined {
  return keys.find((key) => isValidKey(key, providers))
}

/**
 * The variant after `current`: the first when none is chosen, none after the last (or when the
 * current one is no longer offered), and nothing at all to cycle through without variants.
 */
export function nextVariant(variants: readonly string[], current: string | undefined): string | undefined | null {
  if (variants.length === 0) return null
  if (current === undefined) return variants[0]
  const index = variants.indexOf(current)
  if (index < 0 || index === variants.length - 1) return undefined
  return variants[index + 1]
}
