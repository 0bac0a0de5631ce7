import { DialogProvider } from "@larkspan/ui/dialog"
import { cleanup, fireEvent, render, screen, waitFor } from "@solidjs/testing-library"
import { createSignal, Show } from "solid-js"
import { afterEach, describe, expect, it, vi } from "vitest"
import { CommandProvider, type CommandValue, useCommand } from "../../context/command"
import { LanguageProvider, memoryRecord } from "../../context/language"
import { PlatformProvider } from "../../context/platform"
import { fakePlatform, fakeStorage } from "../../context/platform.fake"
import { SettingsProvider, type SettingsValue, useSettings } from "../../context/settings"
import { SettingsKeybinds } from "./settings-keybinds"

const toasts = vi.hoisted(() => [] as Array<{ title?: string; description?: string }>)
vi.mock("@larkspan/ui/toast", async (original) => ({
  ...(await original<typeof import("@larkspan/ui/toast")>()),
  showToast: (options: { title?: string; description?: string }) => (toasts.push(options), 0),
}))

afterEach(() => {
  cleanup()
  toasts.length = 0
})

async function mount() {
  const platform = fakePlatform()
  platform.files.set("default.dat", fakeStorage({ "settings.v3": JSON.stringify({ keybinds: {} }) }))
  const [shown, setShown] = createSignal(true)
  let command!: CommandValue
  let settings!: SettingsValue
  const toggle = vi.fn()
  const newSession = vi.fn()
  const Commands = () => {
    command = useCommand()
    settings = useSettings()
    command.register(() => [
      { id: "session.new", title: "New session", category: "Session", keybind: "mod+shift+s", onSelect: newSession },
      { id: "terminal.toggle", title: "Toggle terminal", category: "Terminal", keybind: "ctrl+`", onSelect: toggle },
    ])
    return null
  }
  render(() => (
    <PlatformProvider value={platform}>
      <LanguageProvider record={memoryRecord("en")}>
        <DialogProvider>
          <SettingsProvider>
            <CommandProvider>
              <Commands />
              <Show when={shown()}>
                <SettingsKeybinds />
              </Show>
            </CommandProvider>
          </SettingsProvider>
        </DialogProvider>
      </LanguageProvider>
    </PlatformProvider>
  ))
  await waitFor(() => expect(document.querySelector('[data-keybind-id="session.new"]')).toBeTruthy())
  const button = (id: string) => document.querySelector<HTMLButtonElement>(`[data-keybind-id="${id}"]`)!
  return { command, settings, button, toggle, newSession, unmount: () => setShown(false) }
}

const press = (key: string, mods: KeyboardEventInit = {}) => {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...mods })
  document.body.dispatchEvent(event)
  return event
}

describe("SettingsKeybinds", () => {
  it("records a free key, keeps waiting on a used one naming its command, and accepts the command's own key", async () => {
    const { settings, button, command } = await mount()
    fireEvent.click(button("terminal.toggle"))
    expect(button("terminal.toggle").textContent).toBe("Press keys")
    expect(command.suspended()).toBe(true)

    press("Shift", { shiftKey: true })
    press("S", { ctrlKey: true, shiftKey: true })
    expect(toasts.at(-1)).toEqual({
      variant: "error",
      title: "Shortcut already in use",
      description: "Ctrl+Shift+S is already assigned to New session.",
    })
    expect(button("terminal.toggle").textContent).toBe("Press keys")

    press("`", { ctrlKey: true })
    expect(settings.keybinds.get("terminal.toggle")).toBe("mod+`")
    expect(command.suspended()).toBe(false)

    fireEvent.click(button("session.new"))
    press("j", { ctrlKey: true, altKey: true })
    expect(settings.keybinds.get("session.new")).toBe("mod+alt+j")
    await waitFor(() => expect(button("session.new").textContent).toBe("Ctrl+Alt+J"))
  })

  it("unbinds with Backspace, but records Shift+Backspace as a shortcut", async () => {
    const { settings, button } = await mount()
    fireEvent.click(button("session.new"))
    press("Backspace")
    expect(settings.keybinds.get("session.new")).toBe("none")
    await waitFor(() => expect(button("session.new").textContent).toBe("Unassigned"))

    fireEvent.click(button("session.new"))
    press("Backspace", { shiftKey: true })
    expect(settings.keybinds.get("session.new")).toBe("shift+backspace")
  })

  it("keeps every key from the dispatcher while recording and balances the suspension on every exit", async () => {
    const { command, button, toggle, newSession, unmount } = await mount()
    const exits: Array<[string, () => void]> = [
      ["Escape", () => press("Escape")],
      ["the same row again", () => fireEvent.click(button("terminal.toggle"))],
      ["another row", () => fireEvent.click(button("session.new"))],
    ]
    for (const [name, exit] of exits) {
      fireEvent.click(button("terminal.toggle"))
      // Another command's key: the recorder keeps waiting and the command does not run.
      expect(press("S", { ctrlKey: true, shiftKey: true }).defaultPrevented, name).toBe(true)
      expect(command.suspended(), name).toBe(true)
      exit()
      if (name === "another row") press("Escape")
      expect(command.suspended(), name).toBe(false)
    }
    expect(newSession).not.toHaveBeenCalled()
    expect(toggle).not.toHaveBeenCalled()

    fireEvent.click(button("terminal.toggle"))
    unmount()
    expect(command.suspended()).toBe(false)
    press("`", { ctrlKey: true })
    expect(toggle).toHaveBeenCalledWith("keybind")
  })

  it("resets every override, and only while there is one", async () => {
    const { settings, button } = await mount()
    const reset = () => screen.getByText("Reset to defaults").closest("button")!
    expect(reset().disabled).toBe(true)
    fireEvent.click(button("session.new"))
    press("k", { ctrlKey: true })
    await waitFor(() => expect(reset().disabled).toBe(false))
    fireEvent.click(reset())
    expect(settings.keybinds.get("session.new")).toBeUndefined()
    expect(toasts.at(-1)?.title).toBe("Shortcuts reset")
  })
})
