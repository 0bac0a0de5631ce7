import { render, waitFor } from "@solidjs/testing-library"
import { describe, expect, it } from "vitest"
import { monoFontFamily } from "./mono-font"
import { PlatformProvider } from "./platform"
import { fakePlatform, fakeStorage } from "./platform.fake"
import { SettingsProvider, type SettingsValue, useSettings } from "./settings"

const PLEX_STACK =
  '"IBM Plex Mono", "IBM Plex Mono Fallback", ui-monospace, SFMono-Regular, Menlo, Monaco, Consolas, "Liberation Mono", "Courier New", monospace'

async function mount(stored?: unknown) {
  const platform = fakePlatform()
  platform.files.set("default.dat", fakeStorage(stored === undefined ? {} : { "settings.v3": JSON.stringify(stored) }))
  let settings!: SettingsValue
  const Probe = () => {
    settings = useSettings()
    return <span data-testid="ready" />
  }
  const view = render(() => (
    <PlatformProvider value={platform}>
      <SettingsProvider>
        <Probe />
      </SettingsProvider>
    </PlatformProvider>
  ))
  await waitFor(() => expect(view.getByTestId("ready")).toBeTruthy())
  const saved = () => JSON.parse(platform.storage().data.get("settings.v3") ?? "null")
  return { settings, saved }
}

describe("monoFontFamily", () => {
  it.each([
    ["ibm-plex-mono", PLEX_STACK],
    ["hack", `"Hack Nerd Font", "Hack Nerd Font Mono", ${PLEX_STACK}`],
    ["comic-sans", PLEX_STACK],
    [undefined, PLEX_STACK],
    ["toString", PLEX_STACK],
  ])("%s", (id, stack) => expect(monoFontFamily(id)).toBe(stack))
})

describe("Settings", () => {
  it("answers defaults for a null group, and a setter there writes its field", async () => {
    const { settings, saved } = await mount({ general: null, appearance: { font: "hack" } })
    expect(settings.general.autoSave()).toBe(true)
    expect(settings.general.releaseNotes()).toBe(true)
    expect(settings.appearance.fontSize()).toBe(14)
    expect(settings.appearance.font()).toBe("hack")
    expect(document.documentElement.style.getPropertyValue("--font-family-mono")).toBe(monoFontFamily("hack"))

    settings.general.setReleaseNotes(false)
    expect(settings.general.releaseNotes()).toBe(false)
    expect(settings.general.autoSave()).toBe(true)
    expect(saved().general).toEqual({ releaseNotes: false })

    settings.appearance.setFont("iosevka")
    expect(document.documentElement.style.getPropertyValue("--font-family-mono")).toBe(monoFontFamily("iosevka"))
  })

  it("keeps keybind overrides, explicit unbinding, reset and reset of all", async () => {
    const { settings, saved } = await mount({ keybinds: { "session.new": "mod+n", "file.open": "mod+p" } })
    expect(settings.keybinds.get("session.new")).toBe("mod+n")
    settings.keybinds.set("terminal.toggle", "none")
    settings.keybinds.reset("session.new")
    expect(settings.keybinds.get("session.new")).toBeUndefined()
    expect(saved().keybinds).toEqual({ "file.open": "mod+p", "terminal.toggle": "none" })
    settings.keybinds.resetAll()
    expect(saved().keybinds).toEqual({})
  })

  it("starts from the table's defaults with nothing stored", async () => {
    const { settings } = await mount()
    expect([
      settings.updates.startup(),
      settings.permissions.autoApprove(),
      settings.notifications.agent(),
      settings.notifications.permissions(),
      settings.notifications.errors(),
      settings.sounds.agent(),
      settings.sounds.permissions(),
      settings.sounds.errors(),
    ]).toEqual([true, false, true, true, false, "staplebops-01", "staplebops-02", "nope-03"])
  })
})
