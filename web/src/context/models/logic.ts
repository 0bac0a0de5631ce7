// The pure rules of the model choice: which providers are offered, which models are shown by
// default, the user's visibility entries and the recent list. The `Models` context wraps them.

import { DateTime } from "luxon"
import type { Model, Provider, ProviderList } from "../../sdk"

/** Providers offered first, in this order, wherever providers are sorted. */
export const POPULAR_PROVIDERS: readonly string[] = ["quillmark"]
/** The one provider this application offers. */
export const OFFERED_PROVIDER: string = "quillmark"
/** How many models the recent list keeps. */
export const RECENT_LIMIT = 5
/** A dated model counts as current while its release lies less than this many months away. */
export const LATEST_WINDOW_MONTHS = 6

export interface ModelKey {
  providerID: string
  modelID: string
}

export type Visibility = "show" | "hide"

export interface UserModelEntry extends ModelKey {
  visibility: Visibility
}

export interface ModelRecord {
  user: UserModelEntry[]
  recent: ModelKey[]
  /** "providerID/modelID" → variant name. */
  variant: Record<string, string>
}

/** A model as the Models context lists it: its provider attached, "(latest)" moved into a flag. */
export interface ListedModel extends Model {
  provider: Provider
  latest: boolean
}

export function defaultModelRecord(): ModelRecord {
  return { user: [], recent: [], variant: {} }
}

/** The key as it is written in sets and maps. */
export function keyText(key: ModelKey): string {
  return `${key.providerID}:${key.modelID}`
}

/** The key under which a model's variant is stored. */
export function variantKey(key: ModelKey): string {
  return `${key.providerID}/${key.modelID}`
}

export function sameKey(a: ModelKey, b: ModelKey): boolean {
  return a.providerID === b.providerID && a.modelID === b.modelID
}

export interface OfferedProviders {
  all: Provider[]
  connected: Provider[]
  popular: Provider[]
  paid: Provider[]
  default: Record<string, string>
}

/** The provider list restricted to what the application offers. */
export function offeredProviders(list: ProviderList): OfferedProviders {
  const all = list.all.filter((provider) => provider.id === OFFERED_PROVIDER)
  const connectedIds = list.connected.filter((id) => id === OFFERED_PROVIDER)
  const connected = all.filter((provider) => connectedIds.includes(provider.id))
  const popular = all.filter((provider) => POPULAR_PROVIDERS.includes(provider.id))
  return { all, connected, popular, paid: connected, default: { ...list.default } }
}

/** A release date as an ISO calendar date, or none when it cannot be read. */
export function normalizeReleaseDate(text: string | undefined): string | undefined {
  if (typeof text !== "string" || !text.trim()) return undefined
  const trimmed = text.trim()
  for (const parse of [DateTime.fromISO, DateTime.fromRFC2822, DateTime.fromHTTP, DateTime.fromSQL]) {
    const date = parse(trimmed, { zone: "utc" })
    if (date.isValid) return date.toISODate() ?? undefined
  }
  return undefined
}

/** The model's name without "(latest)", and whether it carried it. */
export function stripLatest(name: string): { name: string; latest: boolean } {
  const latest = name.includes("(latest)")
  return { name: latest ? name.replaceAll("(latest)", "").replace(/\s{2,}/g, " ").trim() : name.trim(), latest }
}

/** Every model of the given providers, as the Models context lists them. */
export function listModels(providers: readonly Provider[]): ListedModel[] {
  const models: ListedModel[] = []
  for (const provider of providers) {
    for (const model of Object.values(provider.models ?? {})) {
      const { name, latest } = stripLatest(model.name ?? model.id)
      models.push({ ...model, name, latest, provider })
    }
  }
  return models
}

/**
 * The models shown by default: per provider and family, the newest model whose release lies
 * within six months of `now` (either way). Models without a family or a readable date are not in it.
 */
export function latestSet(providers: readonly Provider[], now: DateTime): Set<string> {
  const from = now.minus({ months: LATEST_WINDOW_MONTHS })
  const until = now.plus({ months: LATEST_WINDOW_MONTHS })
  const newest = new Map<string, { key: string; date: string }>()
  for (const provider of providers) {
    for (const model of Object.values(provider.models ?? {})) {
      const date = normalizeReleaseDate(model.release_date)
      if (!date || !model.family) continue
      const released = DateTime.fromISO(date, { zone: "utc" })
      if (released <= from || released >= until) continue
      const group = `${provider.id}\u0000${model.family}`
      const best = newest.get(group)
      if (!best || date > best.date) newest.set(group, { key: keyText({ providerID: provider.id, modelID: model.id }), date })
    }
  }
  return new Set([...newest.values()].map((entry) => entry.key))
}

/** Whether the model selector shows a model by default or by the user's choice. */
export function isVisible(
  key: ModelKey,
  user: readonly UserModelEntry[],
  latest: ReadonlySet<string>,
  find: (key: ModelKey) => Model | undefined,
): boolean {
  const entry = user.find((item) => sameKey(item, key))
  if (entry?.visibility === "hide") return false
  if (entry?.visibility === "show" || latest.has(keyText(key))) return true
  const model = find(key)
  return !model || normalizeReleaseDate(model.release_date) === undefined
}

/** The user's entries with the key's visibility set (an existing entry is updated in place). */
export function withVisibility(user: readonly UserModelEntry[], key: ModelKey, shown: boolean): UserModelEntry[] {
  const visibility: Visibility = shown ? "show" : "hide"
  const index = user.findIndex((item) => sameKey(item, key))
  if (index < 0) return [...user, { providerID: key.providerID, modelID: key.modelID, visibility }]
  return user.map((item, at) => (at === index ? { ...item, visibility } : item))
}

/** The recent list with `key` first, without repeats, at most five long. */
export function pushRecent(recent: readonly ModelKey[], key: ModelKey): ModelKey[] {
  const next: ModelKey[] = [{ providerID: key.providerID, modelID: key.modelID }]
  for (const item of recent) if (!next.some((seen) => sameKey(seen, item))) next.push({ providerID: item.providerID, modelID: item.modelID })
  return next.slice(0, RECENT_LIMIT)
}
