// The theme engine alone, bundled by the benchmark and run inside the application's page so that a
// theme change can be timed in the real web view.
export { applyThemeCss } from "../../ui/src/theme/apply"
export { BUILTIN_THEMES } from "../../ui/src/theme/themes"
