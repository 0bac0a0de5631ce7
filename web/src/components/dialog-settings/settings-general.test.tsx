import { ThemeProvider } from "@larkspan/ui/theme"
import { cleanup, render, waitFor } from "@solidjs/testing-library"
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import { LanguageProvider, memoryRecord } from "../../context/language"
import { type Platform, PlatformProvider } from "../../context/platform"
import { fakePlatform } from "../../context/platform.fake"
import { SettingsProvider } from "../../context/settings"
import { createDemoSound, DEMO_SOUND_DELAY_MS, SettingsGeneral } from "./settings-general"

beforeEach(() => {
  vi.stubGlobal("matchMedia", () => ({ matches: false, addEventListener: () => {}, removeEventListener: () => {} }))
})
afterEach(() => {
  cleanup()
  vi.unstubAllGlobals()
  vi.useRealTimers()
})

function mount(overrides: Partial<Platform>) {
  const platform = fakePlatform(overrides)
  render(() => (
    <PlatformProvider value={platform}>
      <ThemeProvider>
        <LanguageProvider record={memoryRecord("en")}>
          <SettingsProvider>
            <SettingsGeneral />
          </SettingsProvider>
        </LanguageProvider>
      </ThemeProvider>
    </PlatformProvider>
  ))
}

const ACTIONS = [
  "settings-language",
  "settings-color-scheme",
  "settings-theme",
  "settings-font",
  "settings-notifications-agent",
  "settings-notifications-permissions",
  "settings-notifications-errors",
  "settings-sounds-agent",
  "settings-sounds-permissions",
  "settings-sounds-errors",
  "settings-updates-startup",
  "settings-release-notes",
  "settings-wayland",
]

const wayland = () => document.querySelector<HTMLElement>('[data-action="settings-wayland"]')
const disabled = (element: HTMLElement | null) => element?.querySelector("input")?.disabled

describe("SettingsGeneral", () => {
  it("marks every control, and turns off the update controls in a build without updates", async () => {
    mount({ updaterEnabled: false, getDisplayBackend: async () => null })
    await waitFor(() => expect(document.querySelector('[data-action="settings-language"]')).toBeTruthy())
    for (const action of ACTIONS) expect(document.querySelector(`[data-action="${action}"]`), action).toBeTruthy()
    expect(disabled(document.querySelector('[data-action="settings-updates-startup"]'))).toBe(true)
    expect(document.querySelector<HTMLButtonElement>('[data-action="settings-updates-check"]')?.disabled).toBe(true)
  })

  it.each([
    ["no display backend is kept: disabled and off", null, true, false],
    ["a kept Wayland backend: enabled and on", "wayland", false, true],
    ["the automatic backend: enabled and off", "auto", false, false],
  ] as const)("the Wayland switch with %s", async (_, backend, off, checked) => {
    mount({ getDisplayBackend: async () => backend })
    await waitFor(() => expect(disabled(wayland())).toBe(off))
    expect(wayland()?.querySelector("input")?.checked).toBe(checked)
  })

  it("has no display section off Linux", async () => {
    mount({ os: "windows" })
    await waitFor(() => expect(document.querySelector('[data-action="settings-language"]')).toBeTruthy())
    expect(wayland()).toBeNull()
  })
})

describe("playDemoSound", () => {
  it("plays only the last of a quick run, 100 ms later, and stops the one playing first", () => {
    vi.useFakeTimers()
    const stops: string[] = []
    const played: string[] = []
    const demo = createDemoSound((id) => (played.push(id), () => stops.push(id)))
    demo.playDemoSound("a")
    demo.playDemoSound("b")
    vi.advanceTimersByTime(DEMO_SOUND_DELAY_MS - 1)
    expect(played).toEqual([])
    vi.advanceTimersByTime(1)
    expect(played).toEqual(["b"])
    demo.playDemoSound("c")
    expect(stops).toEqual(["b"])
    vi.advanceTimersByTime(DEMO_SOUND_DELAY_MS)
    expect(played).toEqual(["b", "c"])
    demo.cancel()
    expect(stops).toEqual(["b", "c"])
  })
})
