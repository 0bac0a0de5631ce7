// Making a theme live: its declarations in the "fc-theme" style element, the root's theme
// attributes, and a copy in local storage for the preload script of the next start.

import { resolveThemeVariant } from "./resolve"
import { DEFAULT_THEME_ID } from "./themes"
import type { DesktopTheme, ThemeMode, TokenMap } from "./types"

export const THEME_ID_KEY = "ferncast-theme-id"
export const COLOR_SCHEME_KEY = "ferncast-color-scheme"
export const THEME_STYLE_ID = "fc-theme"
export const PRELOAD_STYLE_ID = "fc-theme-preload"

export const themeCssKey = (id: string, mode: ThemeMode) => `ferncast-theme-css-${id}-${mode}`

const blendMode = (mode: ThemeMode) => (mode === "dark" ? "plus-lighter" : "multiply")

/** One declaration per token, in map order, joined by a line break and two spaces. */
export function themeToCss(tokens: TokenMap): string {
  return [...tokens].map(([name, value]) => `--${name}: ${value};`).join("\n  ")
}

function variantCss(theme: DesktopTheme, mode: ThemeMode): string {
  return themeToCss(resolveThemeVariant(mode === "dark" ? theme.dark : theme.light, mode === "dark"))
}

function store(key: string, value: string) {
  try {
    localStorage.setItem(key, value)
  } catch {
    // A full or refused storage only costs the next start its early paint.
  }
}

export function ensureThemeStyleElement(): HTMLStyleElement {
  const existing = document.getElementById(THEME_STYLE_ID)
  if (existing instanceof HTMLStyleElement) return existing
  const element = document.createElement("style")
  element.id = THEME_STYLE_ID
  document.head.appendChild(element)
  return element
}

export function applyThemeCss(theme: DesktopTheme, themeId: string, mode: ThemeMode): void {
  const declarations = variantCss(theme, mode)
  if (themeId !== DEFAULT_THEME_ID) store(themeCssKey(themeId, mode), declarations)
  const text = [
    ":root {",
    `  color-scheme: ${mode};`,
    `  --text-mix-blend-mode: ${blendMode(mode)};`,
    `  ${declarations}`,
    "}",
  ].join("\n")
  document.getElementById(PRELOAD_STYLE_ID)?.remove()
  ensureThemeStyleElement().textContent = text
  const root = document.documentElement
  root.dataset.theme = themeId
  root.dataset.colorScheme = mode
}

export function cacheThemeVariants(theme: DesktopTheme, themeId: string): void {
  if (themeId === DEFAULT_THEME_ID) return
  for (const mode of ["light", "dark"] as const) store(themeCssKey(themeId, mode), variantCss(theme, mode))
}

export const DARK_QUERY = "(prefers-color-scheme: dark)"

export function getSystemMode(): ThemeMode {
  return typeof matchMedia === "function" && matchMedia(DARK_QUERY).matches ? "dark" : "light"
}
