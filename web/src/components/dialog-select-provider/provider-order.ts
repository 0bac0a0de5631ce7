// The provider list's entries, groups and order, apart from the page.

export const CUSTOM_PROVIDER_ID = "_custom"

export interface ProviderEntry {
  id: string
  name: string
}

export type ProviderGroup = "popular" | "other"

/** The custom entry first, then the offered providers. */
export function providerEntries(offered: readonly ProviderEntry[]): ProviderEntry[] {
  return [{ id: CUSTOM_PROVIDER_ID, name: "Custom provider" }, ...offered.map(({ id, name }) => ({ id, name }))]
}

export function providerGroup(entry: ProviderEntry, popular: readonly string[]): ProviderGroup {
  return popular.includes(entry.id) ? "popular" : "other"
}

/** In a group: the custom entry first, popular providers in the popular list's order, the rest by name. */
export function compareProviders(a: ProviderEntry, b: ProviderEntry, popular: readonly string[]): number {
  if (a.id === CUSTOM_PROVIDER_ID || b.id === CUSTOM_PROVIDER_ID) {
    return a.id === b.id ? 0 : a.id === CUSTOM_PROVIDER_ID ? -1 : 1
  }
  const rankA = popular.indexOf(a.id)
  const rankB = popular.indexOf(b.id)
  if (rankA >= 0 && rankB >= 0) return rankA - rankB
  return a.name.localeCompare(b.name)
}
