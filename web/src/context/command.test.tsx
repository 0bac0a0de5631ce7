import { DialogProvider, useDialog } from "@larkspan/ui/dialog"
import { render, waitFor } from "@solidjs/testing-library"
import { createRoot, type JSX } from "solid-js"
import { describe, expect, it, vi } from "vitest"
import { upsertCommandRegistration } from "./command-registry"
import type { CommandOption } from "./command-types"
import { COMMAND_CATALOG_KEY, CommandProvider, type CommandValue, useCommand } from "./command"
import { LanguageProvider, memoryRecord } from "./language"
import { PlatformProvider } from "./platform"
import { fakePlatform, fakeStorage } from "./platform.fake"
import { SettingsProvider } from "./settings"

interface MountOptions {
  keybinds?: Record<string, string>
  catalog?: Record<string, unknown>
  children?: () => JSX.Element
}

async function mount(options: MountOptions = {}) {
  const platform = fakePlatform()
  platform.files.set("default.dat", fakeStorage({ "settings.v3": JSON.stringify({ keybinds: options.keybinds ?? {} }) }))
  platform.files.set(
    "larkspan.global.dat",
    fakeStorage(options.catalog ? { [COMMAND_CATALOG_KEY]: JSON.stringify(options.catalog) } : {}),
  )
  let command!: CommandValue
  let dialog!: ReturnType<typeof useDialog>
  const Probe = () => {
    command = useCommand()
    dialog = useDialog()
    return <span data-testid="ready" />
  }
  const view = render(() => (
    <PlatformProvider value={platform}>
      <LanguageProvider record={memoryRecord("en")}>
        <DialogProvider>
          <SettingsProvider>
            <CommandProvider>
              <Probe />
              {options.children?.()}
            </CommandProvider>
          </SettingsProvider>
        </DialogProvider>
      </LanguageProvider>
    </PlatformProvider>
  ))
  await waitFor(() => expect(view.getByTestId("ready")).toBeTruthy())
  const storedCatalog = () => JSON.parse(platform.storage("larkspan.global.dat").data.get(COMMAND_CATALOG_KEY) ?? "{}")
  return { command, dialog, view, storedCatalog }
}

const press = (key: string, mods: KeyboardEventInit = {}, target: EventTarget = document.body) => {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...mods })
  target.dispatchEvent(event)
  return event
}

/** Registers `options` in a root of its own, so that a test can unmount it. */
function registerIn(command: CommandValue, options: () => CommandOption[], key?: string) {
  return createRoot((dispose) => {
    if (key === undefined) command.register(options)
    else command.register(key, options)
    return dispose
  })
}

const option = (id: string, extra: Partial<CommandOption> = {}): CommandOption => ({
  id,
  title: id,
  category: "Test",
  ...extra,
})

describe("upsertCommandRegistration", () => {
  it("puts the newest first and replaces a keyed registration, never an unkeyed one", () => {
    const a = { key: "layout", options: () => [] }
    const b = { options: () => [] }
    const c = { key: "layout", options: () => [] }
    const d = { options: () => [] }
    expect(upsertCommandRegistration(upsertCommandRegistration(upsertCommandRegistration([a], b), c), d)).toEqual([d, c, b])
  })
})

describe("Command", () => {
  it("keeps only the newer of two registrations under one key", async () => {
    const { command } = await mount()
    const first = vi.fn()
    const second = vi.fn()
    registerIn(command, () => [option("sidebar.toggle", { onSelect: first, keybind: "mod+b" })], "layout")
    registerIn(command, () => [option("sidebar.toggle", { onSelect: second, keybind: "mod+b" })], "layout")
    expect(command.options().filter((entry) => entry.id === "sidebar.toggle")).toHaveLength(1)
    press("b", { ctrlKey: true })
    expect(first).not.toHaveBeenCalled()
    expect(second).toHaveBeenCalledWith("keybind")
  })

  it("gives a shared key to the newest registration, and back when it is disposed", async () => {
    const { command } = await mount()
    const cycle = vi.fn()
    const newSession = vi.fn()
    registerIn(command, () => [option("theme.scheme.cycle", { keybind: "mod+shift+s", onSelect: cycle })], "shell")
    const dispose = registerIn(command, () => [option("session.new", { keybind: "mod+shift+s", onSelect: newSession })], "session")
    const event = press("S", { ctrlKey: true, shiftKey: true })
    expect(event.defaultPrevented).toBe(true)
    expect(newSession).toHaveBeenCalledTimes(1)
    expect(cycle).not.toHaveBeenCalled()
    dispose()
    press("S", { ctrlKey: true, shiftKey: true })
    expect(cycle).toHaveBeenCalledTimes(1)
  })

  it("applies user overrides, \"none\" included, and shows both forms", async () => {
    const { command } = await mount({ keybinds: { "terminal.toggle": "ctrl+Backquote", "review.toggle": "none" } })
    const terminal = vi.fn()
    const review = vi.fn()
    registerIn(command, () => [
      option("terminal.toggle", { keybind: "ctrl+`", onSelect: terminal }),
      option("review.toggle", { keybind: "mod+shift+r", onSelect: review }),
    ])
    expect(command.keybind("terminal.toggle")).toBe("Ctrl+Backquote")
    expect(command.keybind("review.toggle")).toBe("")
    press("R", { ctrlKey: true, shiftKey: true })
    expect(review).not.toHaveBeenCalled()
    press("Backquote", { ctrlKey: true })
    expect(terminal).toHaveBeenCalledWith("keybind")
  })

  it("shows the shortcut of an unmounted command from the catalog, with the user's override first", async () => {
    const { command, storedCatalog } = await mount({
      keybinds: { "session.undo": "mod+alt+z" },
      catalog: { "session.new": { title: "New session", category: "Session", keybind: "mod+shift+s" } },
    })
    await waitFor(() => expect(command.catalog().map((entry) => entry.id)).toContain("session.new"))
    expect(command.keybind("session.new")).toBe("Ctrl+Shift+S")
    expect(command.keybind("unknown.command")).toBe("")

    const dispose = registerIn(command, () => [option("session.undo", { title: "Undo", keybind: "mod+z" })])
    await waitFor(() => expect(storedCatalog()["session.undo"]).toEqual({ title: "Undo", category: "Test", keybind: "mod+z" }))
    dispose()
    // Gone from the registry, kept in the catalog with the default, shown with the user's key.
    expect(command.options().some((entry) => entry.id === "session.undo")).toBe(false)
    expect(command.keybind("session.undo")).toBe("Ctrl+Alt+Z")
    expect(storedCatalog()["session.new"]).toBeTruthy()
  })

  it("runs suggested copies by their action id and lists them first", async () => {
    const { command } = await mount()
    const run = vi.fn()
    registerIn(command, () => [option("plain"), option("model.choose", { suggested: true, onSelect: run, keybind: "mod+'" })])
    expect(command.options().map((entry) => entry.id)).toEqual(["suggested.model.choose", "plain", "model.choose"])
    expect(command.options()[0]?.category).toBe("Suggested")
    command.trigger("model.choose", "palette")
    expect(run).toHaveBeenCalledWith("palette")
    expect(command.keybind("suggested.model.choose")).toBe("Ctrl+'")
  })

  it("cancels the palette key even when nothing opens the palette", async () => {
    const { command } = await mount()
    expect(press("P", { ctrlKey: true, shiftKey: true }).defaultPrevented).toBe(true)
    const open = vi.fn()
    registerIn(command, () => [option("file.open", { keybind: "mod+p", onSelect: open })])
    press("P", { ctrlKey: true, shiftKey: true })
    expect(open).toHaveBeenCalledWith("palette")
    expect(command.keybind("command.palette")).toBe("Ctrl+Shift+P")
  })

  it("dispatches nothing while suspended, balanced per call, or while a dialog is open", async () => {
    const { command, dialog } = await mount()
    const run = vi.fn()
    registerIn(command, () => [option("x", { keybind: "mod+k", onSelect: run })])
    command.keybinds(false)
    command.keybinds(false)
    command.keybinds(true)
    expect(command.suspended()).toBe(true)
    expect(press("k", { ctrlKey: true }).defaultPrevented).toBe(false)
    command.keybinds(true)
    expect(command.suspended()).toBe(false)
    press("k", { ctrlKey: true })
    expect(run).toHaveBeenCalledTimes(1)

    dialog.show(() => <div />)
    const palette = vi.fn()
    registerIn(command, () => [option("file.open", { onSelect: palette })])
    press("k", { ctrlKey: true })
    press("p", { ctrlKey: true, shiftKey: true })
    expect(run).toHaveBeenCalledTimes(1)
    expect(palette).not.toHaveBeenCalled()
  })

  it("leaves keys that type a character to the focused text field", async () => {
    const { command, view } = await mount({ children: () => <input data-testid="field" /> })
    const bare = vi.fn()
    const chord = vi.fn()
    registerIn(command, () => [option("bare", { keybind: "a", onSelect: bare }), option("chord", { keybind: "mod+a", onSelect: chord })])
    const input = view.getByTestId("field")
    const typed = press("a", {}, input)
    expect(typed.defaultPrevented).toBe(false)
    expect(bare).not.toHaveBeenCalled()
    press("a", { ctrlKey: true }, input)
    expect(chord).toHaveBeenCalledTimes(1)
    press("a")
    expect(bare).toHaveBeenCalledTimes(1)
  })
})
