// The page's shared syntax highlighter and its code theme "Ferncast". Markdown code blocks and
// the code and diff views highlight through this one instance and ask for the theme by name.

import "./register"

export { getSharedHighlighter, highlightCode, loadLanguage } from "./highlighter"
export { PLAIN_LANGUAGE, resolveLanguage } from "./languages"
export { FERNCAST_THEME, ferncastTheme } from "./theme"
export { hasCustomTheme, loadCustomTheme, registerCustomTheme } from "./theme-registry"
