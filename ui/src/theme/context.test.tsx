import { cleanup, render } from "@solidjs/testing-library"
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import { type ThemeValue, ThemeProvider, useTheme } from "./context"

// A media query the test can flip.
let systemDark = false
const listeners = new Set<(event: MediaQueryListEvent) => void>()
function flipSystem(dark: boolean) {
  systemDark = dark
  for (const listener of listeners) listener({ matches: dark } as MediaQueryListEvent)
}

beforeEach(() => {
  localStorage.clear()
  document.head.innerHTML = ""
  systemDark = false
  listeners.clear()
  vi.stubGlobal("matchMedia", (query: string) => ({
    get matches() {
      return query.includes("dark") && systemDark
    },
    addEventListener: (_: string, listener: (event: MediaQueryListEvent) => void) => listeners.add(listener),
    removeEventListener: (_: string, listener: (event: MediaQueryListEvent) => void) => listeners.delete(listener),
  }))
})
afterEach(() => {
  cleanup()
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

function mount(defaultTheme?: string): ThemeValue {
  let value!: ThemeValue
  function Probe() {
    value = useTheme()
    return null
  }
  render(() => (
    <ThemeProvider defaultTheme={defaultTheme}>
      <Probe />
    </ThemeProvider>
  ))
  return value
}

const root = () => document.documentElement.dataset
const live = () => document.getElementById("fc-theme")?.textContent ?? ""

describe("Theme", () => {
  it("starts from the stored choice and applies it at once, removing the preload copy", () => {
    localStorage.setItem("ferncast-theme-id", "nord")
    localStorage.setItem("ferncast-color-scheme", "dark")
    const preload = document.createElement("style")
    preload.id = "fc-theme-preload"
    document.head.append(preload)

    const theme = mount()
    expect([theme.themeId(), theme.colorScheme(), theme.mode()]).toEqual(["nord", "dark", "dark"])
    expect([root().theme, root().colorScheme]).toEqual(["nord", "dark"])
    expect(document.getElementById("fc-theme-preload")).toBeNull()
    expect(localStorage.getItem("ferncast-theme-css-nord-light")).toBeTruthy()
  })

  it("ignores a stored theme it does not have and warns on choosing one", () => {
    localStorage.setItem("ferncast-theme-id", "no-such-theme")
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {})
    const theme = mount()
    expect(theme.themeId()).toBe("fc-1")
    theme.setTheme("missing")
    expect(warn).toHaveBeenCalledWith('Theme "missing" not found')
    expect(theme.themeId()).toBe("fc-1")
    expect(localStorage.getItem("ferncast-theme-id")).toBe("no-such-theme")

    theme.setTheme("dracula")
    expect(theme.themeId()).toBe("dracula")
    expect(localStorage.getItem("ferncast-theme-id")).toBe("dracula")
    expect(root().theme).toBe("dracula")
  })

  it("follows the system only while the scheme is system", () => {
    const theme = mount()
    expect(theme.mode()).toBe("light")
    flipSystem(true)
    expect(theme.mode()).toBe("dark")
    expect(root().colorScheme).toBe("dark")

    theme.setColorScheme("light")
    expect(localStorage.getItem("ferncast-color-scheme")).toBe("light")
    flipSystem(false)
    flipSystem(true)
    expect(theme.mode()).toBe("light")

    theme.setColorScheme("system")
    expect(theme.mode()).toBe("dark")
  })

  it("previews without choosing, and cancel or commit settle it", () => {
    const theme = mount()
    theme.previewTheme("gruvbox")
    expect(root().theme).toBe("gruvbox")
    expect(theme.themeId()).toBe("fc-1")
    theme.previewColorScheme("dark")
    expect([root().theme, root().colorScheme]).toEqual(["gruvbox", "dark"])
    theme.previewTheme("unknown")
    expect(root().theme).toBe("gruvbox")

    theme.cancelPreview()
    expect([root().theme, root().colorScheme]).toEqual(["fc-1", "light"])
    expect(localStorage.getItem("ferncast-theme-id")).toBeNull()

    theme.previewTheme("solarized")
    theme.previewColorScheme("dark")
    theme.commitPreview()
    expect([theme.themeId(), theme.colorScheme(), theme.mode()]).toEqual(["solarized", "dark", "dark"])
    expect(localStorage.getItem("ferncast-theme-id")).toBe("solarized")
    expect(localStorage.getItem("ferncast-color-scheme")).toBe("dark")
    expect(live()).toContain("color-scheme: dark;")
  })

  it("registers a theme document under its id and re-applies when it replaces the live one", () => {
    const theme = mount()
    theme.setTheme("nord")
    const nord = theme.themes().nord!
    theme.registerTheme({ ...nord, light: { ...nord.light, overrides: { "text-base": "#123456" } } })
    expect(live()).toContain("--text-base: #123456;")
    theme.registerTheme({ ...nord, id: "mine", name: "Mine" })
    expect(Object.keys(theme.themes())).toHaveLength(16)

    const warn = vi.spyOn(console, "warn").mockImplementation(() => {})
    const broken = { ...nord, id: "broken", dark: { seeds: { ...nord.dark.seeds, primary: "url(x)" } } }
    theme.registerTheme(broken)
    const escaping = { ...nord, id: "escaping", light: { ...nord.light, overrides: { "text-base": "red } body { display: none" } } }
    theme.registerTheme(escaping)
    expect(warn).toHaveBeenCalledTimes(2)
    expect(Object.keys(theme.themes())).toHaveLength(16)
  })
})
