// The registry's pure logic: keyed registrations, merging with the user's overrides, the key map
// and the catalog entries.

import type { Catalog, CatalogEntry, CommandOption, CommandRegistration } from "./command-types"
import { actionId, isMacPlatform, keybindSignatures, SUGGESTED_PREFIX } from "./keybind"

/**
 * Adds a registration in front; one with a key that is already present replaces that one.
 * A registration without a key is always added.
 */
export function upsertCommandRegistration(
  list: readonly CommandRegistration[],
  registration: CommandRegistration,
): CommandRegistration[] {
  const rest = registration.key === undefined ? list : list.filter((entry) => entry.key !== registration.key)
  return [registration, ...rest]
}

function unbound(text: string | undefined): boolean {
  return text === undefined || text.trim() === "" || text.trim().toLowerCase() === "none"
}

/** The registered options, newest registration first, the first of each id kept. */
export function collectOptions(registrations: readonly CommandRegistration[]): CommandOption[] {
  const seen = new Set<string>()
  const result: CommandOption[] = []
  for (const registration of registrations) {
    for (const option of registration.options()) {
      if (seen.has(option.id)) continue
      seen.add(option.id)
      result.push(option)
    }
  }
  return result
}

/**
 * The merged list: each option bound to the user's override for its action id (the empty text
 * or "none" leaves it without keybind), preceded by suggested copies of the suggested options.
 */
export function mergeOptions(
  options: readonly CommandOption[],
  override: (id: string) => string | undefined,
  suggestedTitle: string,
): CommandOption[] {
  const bound = options.map((option) => {
    const user = override(actionId(option.id))
    const keybind = user !== undefined ? user : option.keybind
    return { ...option, keybind: unbound(keybind) ? undefined : keybind }
  })
  const suggested = bound
    .filter((option) => option.suggested && !option.disabled)
    .map((option) => ({ ...option, id: SUGGESTED_PREFIX + option.id, category: suggestedTitle }))
  return [...suggested, ...bound]
}

/** Signature to option; the first option to claim a signature keeps it. */
export function buildKeymap(options: readonly CommandOption[], mac = isMacPlatform()): Map<string, CommandOption> {
  const map = new Map<string, CommandOption>()
  for (const option of options) {
    if (option.id.startsWith(SUGGESTED_PREFIX) || option.disabled || !option.keybind) continue
    for (const signature of keybindSignatures(option.keybind, mac)) {
      if (!map.has(signature)) map.set(signature, option)
    }
  }
  return map
}

export function catalogEntry(option: CommandOption): CatalogEntry {
  const entry: CatalogEntry = { title: option.title, category: option.category }
  if (option.description !== undefined) entry.description = option.description
  if (option.keybind !== undefined) entry.keybind = option.keybind
  if (option.slash !== undefined) entry.slash = option.slash
  return entry
}

/** The catalog entries that differ from what is stored, or none when nothing changed. */
export function catalogChanges(catalog: Catalog, options: readonly CommandOption[]): Catalog | undefined {
  let changes: Catalog | undefined
  for (const option of options) {
    const id = actionId(option.id)
    const entry = catalogEntry(option)
    const stored = catalog[id]
    if (stored && JSON.stringify(stored) === JSON.stringify(entry)) continue
    changes ??= {}
    changes[id] = entry
  }
  return changes
}
