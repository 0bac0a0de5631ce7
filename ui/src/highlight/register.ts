import { registerCustomTheme } from "./theme-registry"
import { FERNCAST_THEME, ferncastTheme } from "./theme"

// Registered once, when the module first loads, before any highlighter asks for it.
registerCustomTheme(FERNCAST_THEME, async () => ferncastTheme)
