// Making a theme live: its declarations in the "fc-theme" style element, the root's theme
// attributes, and a copy in local storage for the preload script of the next start.
//
// A theme change restyles every element, since every element inherits the root's tokens. What is
// left to keep small is the script around it and the work the change sets off: each variant's
// declarations are resolved once and kept, storage is written only when it differs, the same text
// is never written again, and the controls' colour transitions are held off for the frame that
// shows the change. Unheld, a transition starts on every control, which costs about as much again
// in style and paint work and shows the old colours fading out; the hold is let go after that
// frame, in a restyle that changes no colour.

import { resolveThemeVariant } from "./resolve"
import { DEFAULT_THEME_ID } from "./themes"
import type { DesktopTheme, ThemeMode, ThemeVariant, TokenMap } from "./types"

export const THEME_ID_KEY = "ferncast-theme-id"
export const COLOR_SCHEME_KEY = "ferncast-color-scheme"
export const THEME_STYLE_ID = "fc-theme"
export const PRELOAD_STYLE_ID = "fc-theme-preload"
export const SWITCHING_STYLE_ID = "fc-theme-switching"

export const themeCssKey = (id: string, mode: ThemeMode) => `ferncast-theme-css-${id}-${mode}`

const blendMode = (mode: ThemeMode) => (mode === "dark" ? "plus-lighter" : "multiply")

/** One declaration per token, in map order, joined by a line break and two spaces. */
export function themeToCss(tokens: TokenMap): string {
  return [...tokens].map(([name, value]) => `--${name}: ${value};`).join("\n  ")
}

// Theme documents are not changed once made (`registerTheme` replaces a whole document), so a
// variant's declarations can be kept for as long as the variant object lives.
const resolved = new WeakMap<ThemeVariant, Partial<Record<ThemeMode, string>>>()

function variantCss(theme: DesktopTheme, mode: ThemeMode): string {
  const variant = mode === "dark" ? theme.dark : theme.light
  const known = resolved.get(variant) ?? {}
  const css = known[mode] ?? themeToCss(resolveThemeVariant(variant, mode === "dark"))
  known[mode] = css
  resolved.set(variant, known)
  return css
}

function store(key: string, value: string) {
  try {
    // A write costs far more than a read (it is sent on to the other pages of the origin), and
    // the same theme's text is stored again at every change: write only what differs.
    if (localStorage.getItem(key) !== value) localStorage.setItem(key, value)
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

// Keyed on a root attribute, so holding and letting go restyle the page without adding or
// removing a style sheet (which makes some engines rebuild every rule set).
const HOLD_TRANSITIONS =
  ":root[data-theme-switching] *, :root[data-theme-switching] *::before, :root[data-theme-switching] *::after { transition: none !important; }"
let releaseScheduled = false

const nextFrame = (callback: () => void) =>
  typeof requestAnimationFrame === "function" ? requestAnimationFrame(callback) : setTimeout(callback, 16)

/**
 * Holds every transition off until the frame that shows the change has been drawn. Let go earlier,
 * in the same frame's style pass, transitions would start from the old colours after all.
 */
function holdTransitionsForOneFrame() {
  if (!document.getElementById(SWITCHING_STYLE_ID)) {
    const hold = document.createElement("style")
    hold.id = SWITCHING_STYLE_ID
    hold.textContent = HOLD_TRANSITIONS
    document.head.appendChild(hold)
  }
  document.documentElement.dataset.themeSwitching = ""
  if (releaseScheduled) return
  releaseScheduled = true
  nextFrame(() =>
    setTimeout(() => {
      releaseScheduled = false
      delete document.documentElement.dataset.themeSwitching
    }),
  )
}

function setRootAttribute(name: "theme" | "colorScheme", value: string) {
  const root = document.documentElement
  if (root.dataset[name] !== value) root.dataset[name] = value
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
  const live = ensureThemeStyleElement()
  // The same text again (a preview of the theme already shown, say) would still cost a restyle.
  if (live.textContent !== text) {
    // The first live theme only takes over from the preload copy or the token layer's first-paint
    // copy, with the same colours: nothing to hold off then.
    if (live.textContent) holdTransitionsForOneFrame()
    live.textContent = text
  }
  setRootAttribute("theme", themeId)
  setRootAttribute("colorScheme", mode)
}

export function cacheThemeVariants(theme: DesktopTheme, themeId: string): void {
  if (themeId === DEFAULT_THEME_ID) return
  for (const mode of ["light", "dark"] as const) store(themeCssKey(themeId, mode), variantCss(theme, mode))
}

export const DARK_QUERY = "(prefers-color-scheme: dark)"

export function getSystemMode(): ThemeMode {
  return typeof matchMedia === "function" && matchMedia(DARK_QUERY).matches ? "dark" : "light"
}
