// The Shortcuts page: every command's keybind, searchable, recorded by pressing keys. While a
// row records, key dispatch is suspended; every way out of recording lifts that suspension.

import { Button } from "@larkspan/ui/button"
import { claimEscape } from "@larkspan/ui/dialog"
import { Icon } from "@larkspan/ui/icon"
import { IconButton } from "@larkspan/ui/icon-button"
import { showToast } from "@larkspan/ui/toast"
import { createMemo, createSignal, For, onCleanup, Show } from "solid-js"
import { useCommand } from "../../context/command"
import { formatKeybind, isMacPlatform, PALETTE_ID, PALETTE_KEYBIND, recordKeybind } from "../../context/keybind"
import { useLanguage } from "../../context/language"
import { useSettings } from "../../context/settings"
import { conflictsOf, conflictTable, GROUP_TITLE_KEYS, shortcutCommands, shortcutSections } from "./keybinds-model"

export function SettingsKeybinds() {
  const command = useCommand()
  const settings = useSettings()
  const language = useLanguage()
  const mac = isMacPlatform()
  const [active, setActive] = createSignal<string | null>(null)
  const [filter, setFilter] = createSignal("")

  const overrides = () => {
    const stored = settings.current.keybinds as unknown
    return typeof stored === "object" && stored !== null ? (stored as Record<string, unknown>) : {}
  }
  const hasOverrides = () => Object.keys(overrides()).some((id) => overrides()[id] !== undefined)

  const commands = createMemo(() =>
    shortcutCommands(language.t("command.palette"), command.catalog(), command.options(), overrides()),
  )
  const titleOf = (id: string) => commands().find((entry) => entry.id === id)?.title ?? id
  const sections = createMemo(() => shortcutSections(commands(), filter(), (id) => command.keybind(id)))

  /** The keybind text in effect: the user's, else the registered option's, else the catalog's. */
  const keybindOf = (id: string) => {
    const user = settings.keybinds.get(id)
    if (user !== undefined) return user
    const option = command.options().find((entry) => entry.id === id)
    if (option) return option.keybind
    return command.catalog().find((entry) => entry.id === id)?.keybind
  }

  let listening: ((event: KeyboardEvent) => void) | undefined
  let releaseEscape: (() => void) | undefined
  function stop() {
    if (listening) {
      document.removeEventListener("keydown", listening, true)
      listening = undefined
      releaseEscape?.()
      releaseEscape = undefined
      command.keybinds(true)
    }
    setActive(null)
  }

  function store(id: string, text: string) {
    settings.keybinds.set(id, text)
    stop()
  }

  function onRecordKey(id: string, event: KeyboardEvent) {
    event.preventDefault()
    event.stopImmediatePropagation()
    const plain = !event.ctrlKey && !event.metaKey && !event.altKey && !event.shiftKey
    if (event.key === "Escape") return stop()
    if ((event.key === "Backspace" || event.key === "Delete") && plain) return store(id, "none")
    const text = recordKeybind(event, mac)
    if (!text) return
    const table = conflictTable(commands(), keybindOf, settings.keybinds.get(PALETTE_ID) ?? PALETTE_KEYBIND, mac)
    const others = conflictsOf(table, id, text, mac)
    if (others.length > 0) {
      showToast({
        variant: "error",
        title: language.t("settings.shortcuts.conflict.title"),
        description: language.t("settings.shortcuts.conflict.description", {
          keybind: formatKeybind(text, mac),
          titles: others.map(titleOf).join(", "),
        }),
      })
      return
    }
    store(id, text)
  }

  function start(id: string) {
    const wasActive = active()
    stop()
    if (wasActive === id) return
    command.keybinds(false)
    releaseEscape = claimEscape()
    listening = (event) => onRecordKey(id, event)
    document.addEventListener("keydown", listening, true)
    setActive(id)
  }

  // Leaving the page or closing the dialog ends recording.
  onCleanup(stop)

  function resetAll() {
    stop()
    settings.keybinds.resetAll()
    showToast({
      title: language.t("settings.shortcuts.reset.toast.title"),
      description: language.t("settings.shortcuts.reset.toast.description"),
    })
  }

  return (
    <div data-component="settings-keybinds" class="flex flex-col gap-4">
      <div class="flex flex-wrap items-center justify-between gap-2">
        <h2 class="text-base font-medium text-(--text-strong)">{language.t("settings.shortcuts.title")}</h2>
        <Button variant="secondary" size="small" disabled={!hasOverrides()} onClick={resetAll} data-action="settings-shortcuts-reset">
          {language.t("settings.shortcuts.reset.button")}
        </Button>
      </div>
      <div data-slot="settings-keybinds-search" class="flex items-center gap-2 rounded-md bg-(--surface-raised-base) px-2">
        <Icon name="magnifying-glass" class="size-4 text-(--icon-weak)" />
        <input
          class="h-8 min-w-0 flex-1 bg-transparent text-sm outline-none"
          placeholder={language.t("settings.shortcuts.search.placeholder")}
          spellcheck={false}
          autocorrect="off"
          autocapitalize="off"
          value={filter()}
          onInput={(event) => setFilter(event.currentTarget.value)}
        />
        <Show when={filter()}>
          <IconButton icon="close-small" variant="ghost" aria-label={language.t("common.close")} onClick={() => setFilter("")} />
        </Show>
      </div>
      <Show
        when={sections().length > 0 || !filter().trim()}
        fallback={
          <div data-slot="settings-keybinds-empty" class="flex flex-col items-center gap-1 py-8 text-sm text-(--text-weak)">
            <span>{language.t("settings.shortcuts.search.empty")}</span>
            <span>"{filter()}"</span>
          </div>
        }
      >
        <For each={sections()}>
          {(section) => (
            <section data-slot="settings-keybinds-group" class="flex flex-col gap-1">
              <h3 class="text-xs font-medium text-(--text-weak)">{language.t(GROUP_TITLE_KEYS[section.group])}</h3>
              <div class="flex flex-col rounded-md bg-(--surface-raised-base) px-4">
                <For each={section.commands}>
                  {(entry) => (
                    <div class="flex items-center justify-between gap-4 border-b border-(--border-weak-base) py-2 last:border-b-0">
                      <span class="text-sm">{entry.title}</span>
                      <button
                        type="button"
                        data-keybind-id={entry.id}
                        data-recording={active() === entry.id ? "" : undefined}
                        class="min-w-24 rounded-md px-2 py-1 text-xs"
                        classList={{
                          "bg-(--surface-base) shadow-inner": active() === entry.id,
                          "bg-(--surface-raised-stronger)": active() !== entry.id,
                        }}
                        onClick={() => start(entry.id)}
                      >
                        {active() === entry.id
                          ? language.t("settings.shortcuts.pressKeys")
                          : command.keybind(entry.id) || language.t("settings.shortcuts.unassigned")}
                      </button>
                    </div>
                  )}
                </For>
              </div>
            </section>
          )}
        </For>
      </Show>
    </div>
  )
}
