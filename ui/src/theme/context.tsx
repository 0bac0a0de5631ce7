// The `Theme` context: the chosen colour theme and scheme, remembered in local storage, the
// mode in effect, and a transient preview for selectors that show a choice before it is made.

import { type Accessor, createEffect, createSignal, onCleanup, onMount } from "solid-js"
import { createSimpleContext } from "../context/create-simple-context"
import {
  applyThemeCss,
  COLOR_SCHEME_KEY,
  cacheThemeVariants,
  DARK_QUERY,
  getSystemMode,
  THEME_ID_KEY,
} from "./apply"
import { BUILTIN_THEMES, DEFAULT_THEME_ID } from "./themes"
import { type ColorScheme, type DesktopTheme, isThemeDocument, type ThemeMode } from "./types"

export interface ThemeValue {
  themeId: Accessor<string>
  colorScheme: Accessor<ColorScheme>
  /** The scheme in effect: the system's under "system". */
  mode: Accessor<ThemeMode>
  themes: Accessor<Record<string, DesktopTheme>>
  setTheme: (id: string) => void
  setColorScheme: (scheme: ColorScheme) => void
  registerTheme: (theme: DesktopTheme) => void
  previewTheme: (id: string) => void
  previewColorScheme: (scheme: ColorScheme) => void
  commitPreview: () => void
  cancelPreview: () => void
}

export interface ThemeProps {
  /** The theme before any choice is read; "fc-1" when absent. */
  defaultTheme?: string
}

const SCHEMES: readonly string[] = ["system", "light", "dark"]
const isScheme = (value: unknown): value is ColorScheme => typeof value === "string" && SCHEMES.includes(value)

function read(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}

function write(key: string, value: string) {
  try {
    localStorage.setItem(key, value)
  } catch {
    // The choice still holds for this page.
  }
}

function init(props: ThemeProps): ThemeValue {
  const [themes, setThemes] = createSignal<Record<string, DesktopTheme>>({ ...BUILTIN_THEMES })
  const [themeId, setThemeId] = createSignal(props.defaultTheme ?? DEFAULT_THEME_ID)
  const [colorScheme, setScheme] = createSignal<ColorScheme>("system")
  const [mode, setMode] = createSignal<ThemeMode>(getSystemMode())
  const [previewId, setPreviewId] = createSignal<string>()
  const [previewScheme, setPreviewScheme] = createSignal<ColorScheme>()

  const modeOf = (scheme: ColorScheme): ThemeMode => (scheme === "system" ? getSystemMode() : scheme)
  const apply = (id: string, applied: ThemeMode) => {
    const theme = themes()[id]
    if (theme) applyThemeCss(theme, id, applied)
  }
  const cache = (id: string) => {
    const theme = themes()[id]
    if (theme) cacheThemeVariants(theme, id)
  }

  onMount(() => {
    if (typeof matchMedia === "function") {
      const query = matchMedia(DARK_QUERY)
      const onChange = (event: MediaQueryListEvent) => {
        if (colorScheme() === "system") setMode(event.matches ? "dark" : "light")
      }
      query.addEventListener("change", onChange)
      onCleanup(() => query.removeEventListener("change", onChange))
    }
    const storedId = read(THEME_ID_KEY)
    if (storedId !== null && Object.hasOwn(themes(), storedId)) setThemeId(storedId)
    const storedScheme = read(COLOR_SCHEME_KEY)
    if (isScheme(storedScheme)) {
      setScheme(storedScheme)
      if (storedScheme !== "system") setMode(storedScheme)
    }
    cache(themeId())
  })

  // Runs after the mount above on the first pass, so the stored choice is what first applies.
  createEffect(() => apply(themeId(), mode()))

  const setTheme = (id: string) => {
    if (!Object.hasOwn(themes(), id)) {
      console.warn(`Theme "${id}" not found`)
      return
    }
    setThemeId(id)
    write(THEME_ID_KEY, id)
    cache(id)
  }

  const setColorScheme = (scheme: ColorScheme) => {
    setScheme(scheme)
    write(COLOR_SCHEME_KEY, scheme)
    setMode(modeOf(scheme))
  }

  const previewMode = () => {
    const scheme = previewScheme()
    return scheme === undefined ? mode() : modeOf(scheme)
  }

  return {
    themeId,
    colorScheme,
    mode,
    themes,
    setTheme,
    setColorScheme,
    registerTheme(theme) {
      if (!isThemeDocument(theme)) {
        console.warn("Theme document rejected: it needs an id, a name and nine hex seeds per variant")
        return
      }
      setThemes((current) => ({ ...current, [theme.id]: theme }))
    },
    previewTheme(id) {
      if (!Object.hasOwn(themes(), id)) return
      setPreviewId(id)
      apply(id, previewMode())
    },
    previewColorScheme(scheme) {
      setPreviewScheme(scheme)
      apply(previewId() ?? themeId(), modeOf(scheme))
    },
    commitPreview() {
      const id = previewId()
      const scheme = previewScheme()
      if (id !== undefined) setTheme(id)
      if (scheme !== undefined) setColorScheme(scheme)
      setPreviewId(undefined)
      setPreviewScheme(undefined)
    },
    cancelPreview() {
      setPreviewId(undefined)
      setPreviewScheme(undefined)
      apply(themeId(), mode())
    },
  }
}

const Theme = createSimpleContext<ThemeValue, ThemeProps>({ name: "Theme", init })

export const ThemeProvider = Theme.provider
export const useTheme = Theme.use
