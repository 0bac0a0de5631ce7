// The `Command` context: one registry of every command the user can start by keyboard, from the
// palette or as a slash command. Components register while mounted; the registry applies the
// user's keybind overrides, dispatches key presses from one document listener, and remembers
// every command it has seen in a persisted catalog so that unmounted commands keep their
// shortcuts visible and editable.

import { useDialog } from "@larkspan/ui/dialog"
import { createSimpleContext } from "@larkspan/ui/context/create-simple-context"
import { type Accessor, createEffect, createMemo, createSignal, on, onCleanup, untrack } from "solid-js"
import { createStore } from "solid-js/store"
import {
  buildKeymap,
  catalogChanges,
  collectOptions,
  mergeOptions,
  upsertCommandRegistration,
} from "./command-registry"
import type { Catalog, CatalogEntry, CommandOption, CommandRegistration, CommandSource } from "./command-types"
import {
  actionId,
  eventSignature,
  formatKeybind,
  isMacPlatform,
  isTextField,
  keybindSignatures,
  PALETTE_ID,
  PALETTE_KEYBIND,
  SUGGESTED_PREFIX,
  typesCharacter,
} from "./keybind"
import { useLanguage } from "./language"
import { persisted, persistTarget } from "./persist"
import { useSettings } from "./settings"

export type { CatalogEntry, CommandOption, CommandSource } from "./command-types"
export { actionId, formatKeybind, matchKeybind, parseKeybind } from "./keybind"
export { upsertCommandRegistration } from "./command-registry"

export const COMMAND_CATALOG_KEY = "command.catalog.v1"

export interface CommandValue {
  /** Registers for the calling component's lifetime; a keyed registration replaces the older one. */
  register(options: () => CommandOption[]): void
  register(key: string, options: () => CommandOption[]): void
  options: Accessor<CommandOption[]>
  catalog: Accessor<Array<{ id: string } & CatalogEntry>>
  trigger(id: string, source?: CommandSource): void
  /** The display text of a command's keybind; the empty text when it has none. */
  keybind(id: string): string
  /** Opens the palette. */
  show(): void
  /** false suspends key dispatch once more, true lifts one suspension. */
  keybinds(enabled: boolean): void
  suspended: Accessor<boolean>
}

export function createCommand(): CommandValue {
  const settings = useSettings()
  const language = useLanguage()
  const dialog = useDialog()
  const mac = isMacPlatform()
  const [registrations, setRegistrations] = createSignal<CommandRegistration[]>([])
  const [suspendCount, setSuspendCount] = createSignal(0)
  const [catalog, setCatalog, , catalogReady] = persisted(
    persistTarget.global(COMMAND_CATALOG_KEY),
    createStore<Catalog>({}),
  )

  const raw = createMemo(() => collectOptions(registrations()))
  const options = createMemo(() =>
    mergeOptions(raw(), (id) => settings.keybinds.get(id), language.t("command.category.suggested")),
  )
  const keymap = createMemo(() => buildKeymap(options(), mac))
  const paletteKeybind = () => settings.keybinds.get(PALETTE_ID) ?? PALETTE_KEYBIND
  const paletteSignatures = createMemo(() => new Set(keybindSignatures(paletteKeybind(), mac)))

  createEffect(
    on([catalogReady, raw], ([ready, list]) => {
      if (!ready) return
      const changes = catalogChanges(untrack(() => catalog), list)
      if (changes) setCatalog(changes)
    }),
  )

  function register(keyOrOptions: string | (() => CommandOption[]), maybeOptions?: () => CommandOption[]) {
    const registration: CommandRegistration =
      typeof keyOrOptions === "string"
        ? { key: keyOrOptions, options: maybeOptions ?? (() => []) }
        : { options: keyOrOptions }
    setRegistrations((list) => upsertCommandRegistration(list, registration))
    onCleanup(() => setRegistrations((list) => list.filter((entry) => entry !== registration)))
  }

  function trigger(id: string, source?: CommandSource) {
    const option = options().find((entry) => entry.id === id || entry.id === SUGGESTED_PREFIX + id)
    option?.onSelect?.(source)
  }

  function keybind(id: string): string {
    if (id === PALETTE_ID) return formatKeybind(paletteKeybind(), mac)
    const action = actionId(id)
    const option = options().find((entry) => actionId(entry.id) === action && entry.keybind)
    if (option) return formatKeybind(option.keybind, mac)
    const entry = catalog[action]
    if (!entry) return ""
    return formatKeybind(settings.keybinds.get(action) ?? entry.keybind, mac)
  }

  const show = () => trigger("file.open", "palette")

  const onKeyDown = (event: KeyboardEvent) => {
    if (suspendCount() > 0 || dialog.active()) return
    // A key that types a character belongs to the text field that has the focus.
    if (typesCharacter(event) && isTextField(event.target)) return
    const signature = eventSignature(event)
    if (paletteSignatures().has(signature)) {
      event.preventDefault()
      show()
      return
    }
    const option = keymap().get(signature)
    if (!option) return
    event.preventDefault()
    option.onSelect?.("keybind")
  }
  document.addEventListener("keydown", onKeyDown)
  onCleanup(() => document.removeEventListener("keydown", onKeyDown))

  return {
    register,
    options,
    catalog: createMemo(() => Object.entries(catalog).map(([id, entry]) => ({ id, ...entry }))),
    trigger,
    keybind,
    show,
    keybinds: (enabled) => setSuspendCount((count) => (enabled ? Math.max(0, count - 1) : count + 1)),
    suspended: () => suspendCount() > 0,
  }
}

const context = createSimpleContext<CommandValue>({ name: "Command", init: () => createCommand(), gate: false })

export const CommandProvider = context.provider
export const useCommand = context.use
