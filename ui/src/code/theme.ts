// Hands the page's one code theme, "Ferncast", to the renderer. The theme is the shared one of the
// Markdown views: every colour is a CSS variable, so the application theme recolours code without
// highlighting it again. The renderer's workers keep their own highlighter (a worker cannot share
// the page's), but they load the same theme definition by this name.

import { registerCustomTheme } from "@pierre/diffs"
import { FERNCAST_THEME, loadCustomTheme } from "../highlight"

export const THEME_NAME = FERNCAST_THEME

let registered = false

/** Registers the theme with the renderer once per page. */
export function registerFerncastTheme() {
  if (registered) return
  registered = true
  registerCustomTheme(THEME_NAME, () => loadCustomTheme(THEME_NAME))
}
