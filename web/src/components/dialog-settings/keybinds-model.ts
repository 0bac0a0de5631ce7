// The shortcut page's pure logic: groups, the list of command titles, filtering, and conflicts.

import fuzzysort from "fuzzysort"
import type { CatalogEntry, CommandOption } from "../../context/command-types"
import { formatKeybind, PALETTE_ID, PALETTE_KEYBIND, SUGGESTED_PREFIX, signatures } from "../../context/keybind"

export { recordKeybind, signatures } from "../../context/keybind"

export const SHORTCUT_GROUPS = ["General", "Session", "Navigation", "Model and agent", "Terminal", "Prompt"] as const
export type ShortcutGroup = (typeof SHORTCUT_GROUPS)[number]

export const GROUP_TITLE_KEYS: Record<ShortcutGroup, string> = {
  General: "settings.shortcuts.group.general",
  Session: "settings.shortcuts.group.session",
  Navigation: "settings.shortcuts.group.navigation",
  "Model and agent": "settings.shortcuts.group.modelAndAgent",
  Terminal: "settings.shortcuts.group.terminal",
  Prompt: "settings.shortcuts.group.prompt",
}

const startsWithAny = (id: string, prefixes: readonly string[]) => prefixes.some((prefix) => id.startsWith(prefix))

export function groupFor(id: string): ShortcutGroup {
  if (id === PALETTE_ID) return "General"
  if (id.startsWith("terminal.")) return "Terminal"
  if (startsWithAny(id, ["model.", "agent.", "mcp."])) return "Model and agent"
  if (startsWithAny(id, ["file.", "fileTree."])) return "Navigation"
  if (id.startsWith("prompt.")) return "Prompt"
  if (startsWithAny(id, ["session.", "message.", "permissions.", "steps.", "review."])) return "Session"
  return "General"
}

export interface ShortcutCommand {
  id: string
  title: string
  group: ShortcutGroup
}

/**
 * Every command the page lists: the palette, the catalog, the registered options (their titles
 * win), then the ids of overrides that nothing else names, titled with the id itself.
 */
export function shortcutCommands(
  paletteTitle: string,
  catalog: ReadonlyArray<{ id: string } & CatalogEntry>,
  options: readonly CommandOption[],
  overrides: Readonly<Record<string, unknown>>,
): ShortcutCommand[] {
  const titles = new Map<string, string>([[PALETTE_ID, paletteTitle]])
  for (const entry of catalog) titles.set(entry.id, entry.title)
  for (const option of options) {
    if (option.id.startsWith(SUGGESTED_PREFIX)) continue
    titles.set(option.id, option.title)
  }
  for (const id of Object.keys(overrides)) if (!titles.has(id)) titles.set(id, id)
  return Array.from(titles, ([id, title]) => ({ id, title, group: groupFor(id) }))
}

export interface ShortcutSection {
  group: ShortcutGroup
  commands: ShortcutCommand[]
}

/**
 * The groups in display order, each without filter sorted by title, with a filter holding the
 * fuzzy matches on title and shown keybind, best first. Empty groups are left out.
 */
export function shortcutSections(
  commands: readonly ShortcutCommand[],
  filter: string,
  shown: (id: string) => string,
): ShortcutSection[] {
  const needle = filter.trim().toLowerCase()
  let ordered: ShortcutCommand[]
  if (!needle) ordered = [...commands].sort((a, b) => a.title.localeCompare(b.title))
  else {
    const targets = commands.map((command) => ({ command, title: command.title, keybind: shown(command.id) }))
    ordered = fuzzysort
      .go(needle, targets, { keys: ["title", "keybind"], threshold: -10000 })
      .map((result) => result.obj.command)
  }
  return SHORTCUT_GROUPS.map((group) => ({ group, commands: ordered.filter((command) => command.group === group) })).filter(
    (section) => section.commands.length > 0,
  )
}

/** Canonical signature to the ids of the commands whose keybind uses it. */
export function conflictTable(
  commands: readonly ShortcutCommand[],
  keybindOf: (id: string) => string | undefined,
  paletteKeybind: string | undefined,
  mac: boolean,
): Map<string, string[]> {
  const table = new Map<string, string[]>()
  const add = (id: string, text: string | undefined) => {
    for (const signature of signatures(text, mac)) {
      const ids = table.get(signature) ?? []
      if (!ids.includes(id)) ids.push(id)
      table.set(signature, ids)
    }
  }
  add(PALETTE_ID, paletteKeybind ?? PALETTE_KEYBIND)
  for (const command of commands) if (command.id !== PALETTE_ID) add(command.id, keybindOf(command.id))
  return table
}

/** The other commands that a recorded text would collide with; the command's own key is no conflict. */
export function conflictsOf(table: Map<string, string[]>, id: string, text: string, mac: boolean): string[] {
  const others = new Set<string>()
  for (const signature of signatures(text, mac)) {
    for (const other of table.get(signature) ?? []) if (other !== id) others.add(other)
  }
  return [...others]
}

/** Display text for a conflict toast: the formatted keybind. */
export const conflictKeybind = (text: string, mac: boolean) => formatKeybind(text, mac)
