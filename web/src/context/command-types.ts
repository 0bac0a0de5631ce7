// The shapes of the command registry, shared by the `Command` context, the palette and the
// shortcut settings.

export type CommandSource = "keybind" | "palette" | "slash"

export interface CommandOption {
  id: string
  title: string
  description?: string
  /** Shown as the option's group. */
  category: string
  /** The default keybind text. */
  keybind?: string
  /** The prompt's slash command, without "/". */
  slash?: string
  suggested?: boolean
  disabled?: boolean
  /** `source` is absent when a menu runs the command. */
  onSelect?: (source?: CommandSource) => void
  /** Called when the option becomes the palette's highlighted row; answers what undoes its effect. */
  onHighlight?: () => (() => void) | void
}

export interface CommandRegistration {
  key?: string
  options: () => CommandOption[]
}

/** What the catalog remembers of every command it has seen, under the command's action id. */
export interface CatalogEntry {
  title: string
  description?: string
  category: string
  /** The option's default keybind, never the user's. */
  keybind?: string
  slash?: string
}

export type Catalog = Record<string, CatalogEntry>
