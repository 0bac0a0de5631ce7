// The "/" popover's entries: the agent server's commands of the directory, then the application's
// enabled commands that have a slash trigger.

import { matchItems } from "@larkspan/ui/list/filter"
import type { CommandOption } from "../../context/command-types"
import type { Command } from "../../sdk/types"

export type SlashEntry = {
  id: string
  trigger: string
  title: string
  description?: string
  keybind?: string
} & ({ type: "custom"; source?: string } | { type: "builtin" })

export const SUGGESTED_PREFIX = "suggested."

export function slashEntries(server: readonly Command[], app: readonly CommandOption[]): SlashEntry[] {
  const custom = server.map(
    (command): SlashEntry => ({
      id: `custom.${command.name}`,
      trigger: command.name,
      title: command.name,
      description: command.description,
      type: "custom",
      source: command.source,
    }),
  )
  const builtin = app
    .filter((option) => !option.disabled && !option.id.startsWith(SUGGESTED_PREFIX) && option.slash)
    .map(
      (option): SlashEntry => ({
        id: option.id,
        trigger: option.slash!,
        title: option.title,
        description: option.description,
        keybind: option.keybind,
        type: "builtin",
      }),
    )
  return [...custom, ...builtin]
}

export function filterSlash(entries: readonly SlashEntry[], query: string): SlashEntry[] {
  return matchItems(entries, query, { key: (entry) => entry.id, filterKeys: ["trigger", "title"] })
}

/** The badge a server command wears: none for a plain command, else its kind. */
export function slashBadge(entry: SlashEntry): "skill" | "mcp" | "custom" | undefined {
  if (entry.type !== "custom" || entry.source === "command") return undefined
  if (entry.source === "skill" || entry.source === "mcp") return entry.source
  return "custom"
}

/** The key of the entry after `step` moves from the active one, wrapping; the first when none is active. */
export function stepActive(keys: readonly string[], active: string | undefined, step: 1 | -1): string | undefined {
  if (keys.length === 0) return undefined
  const index = active === undefined ? -1 : keys.indexOf(active)
  if (index === -1) return step === 1 ? keys[0] : keys[keys.length - 1]
  return keys[(index + step + keys.length) % keys.length]
}
