// The default theme "fc-1": every generated token mapped onto the fixed palettes, so its
// colours are the palettes' own rather than the engine's scales.

import { TOKEN_FORMULAS } from "./formulas"
import type { DesktopTheme, ThemeMode } from "./types"

const PALETTE_OF_SCALE: Record<string, string> = {
  N: "smoke",
  A: "smoke",
  P: "yuzu",
  S: "apple",
  W: "solaris",
  E: "ember",
  I: "lilac",
  X: "cobalt",
  DA: "mint",
  DD: "ember",
}

// Where the default theme departs from the palette mapping: [light, dark]; "rule" keeps the
// mapping, a palette step is written "cobalt light alpha 3", "white" is the white token.
const EXCEPTIONS: Record<string, readonly [string, string]> = {
  "background-base": ["#f8f7f7", "rule"],
  "background-weak": ["rule", "#1c1717"],
  "background-strong": ["rule", "#151313"],
  "background-stronger": ["rule", "#191515"],
  "surface-base-hover": ["#0500000f", "#e0b7b716"],
  "surface-base-interactive-active": ["cobalt light alpha 3", "cobalt dark alpha 2"],
  "surface-inset-base": ["rule", "#0e0b0b7f"],
  "surface-inset-base-hover": ["rule", "#0e0b0b7f"],
  "surface-inset-strong": ["#1f000017", "#060505cc"],
  "surface-inset-strong-hover": ["#1f000017", "#060505cc"],
  "surface-raised-base": ["smoke light alpha 2", "smoke dark alpha 3"],
  "surface-float-base": ["smoke dark 1", "rule"],
  "surface-float-base-hover": ["smoke dark 2", "rule"],
  "surface-raised-base-hover": ["smoke light alpha 3", "smoke dark alpha 4"],
  "surface-raised-base-active": ["smoke light alpha 4", "smoke dark alpha 5"],
  "surface-raised-strong-hover": ["white", "rule"],
  "surface-raised-stronger": ["white", "rule"],
  "surface-raised-stronger-hover": ["white", "rule"],
  "surface-weak": ["rule", "smoke dark alpha 4"],
  "surface-weaker": ["rule", "smoke dark alpha 5"],
  "surface-raised-stronger-non-alpha": ["white", "rule"],
  "surface-brand-base": ["rule", "yuzu light 9"],
  "surface-brand-hover": ["rule", "yuzu light 10"],
  "surface-interactive-hover": ["#E5F0FF", "#0A1D4D"],
  "surface-interactive-weak-hover": ["rule", "cobalt light 3"],
  "surface-warning-base": ["rule", "solaris light 3"],
  "surface-warning-weak": ["rule", "solaris light 2"],
  "surface-warning-strong": ["rule", "solaris light 9"],
  "surface-info-base": ["rule", "lilac light 3"],
  "surface-info-weak": ["rule", "lilac light 2"],
  "surface-info-strong": ["rule", "lilac light 9"],
  "surface-diff-hidden-base": ["blue light 3", "blue dark 2"],
  "surface-diff-hidden-weak": ["blue light 2", "blue dark 1"],
  "surface-diff-hidden-weaker": ["blue light 1", "blue dark 3"],
  "surface-diff-hidden-strong": ["blue light 5", "blue dark 5"],
  "surface-diff-hidden-stronger": ["blue light 9", "blue dark 11"],
  "surface-diff-add-base": ["#dafbe0", "rule"],
  "input-selected": ["rule", "cobalt dark 2"],
  "text-base": ["rule", "smoke dark alpha 11"],
  "text-weak": ["rule", "smoke dark alpha 9"],
  "text-weaker": ["rule", "smoke dark alpha 8"],
  "text-strong": ["rule", "smoke dark alpha 12"],
  "text-invert-base": ["smoke dark alpha 11", "smoke dark alpha 11"],
  "text-invert-weak": ["smoke dark alpha 9", "smoke dark alpha 9"],
  "text-invert-weaker": ["smoke dark alpha 8", "smoke dark alpha 8"],
  "text-invert-strong": ["smoke dark alpha 12", "smoke dark alpha 12"],
  "text-on-interactive-weak": ["smoke dark alpha 11", "rule"],
  "text-on-warning-base": ["smoke dark alpha 11", "rule"],
  "text-on-info-base": ["smoke dark alpha 11", "rule"],
  "text-on-info-weak": ["smoke dark alpha 9", "rule"],
  "text-on-info-strong": ["smoke dark alpha 12", "rule"],
  "text-on-warning-weak": ["smoke dark alpha 9", "rule"],
  "text-on-warning-strong": ["smoke dark alpha 12", "rule"],
  "button-secondary-base": ["#fdfcfc", "#231f1f"],
  "button-secondary-hover": ["#faf9f9", "#2a2727"],
  "border-selected": ["cobalt light alpha 9", "cobalt dark alpha 11"],
  "border-strong-hover": ["rule", "smoke dark alpha 7"],
  "border-strong-selected": ["cobalt light alpha 6", "cobalt dark alpha 6"],
  "border-weak-selected": ["cobalt light alpha 5", "cobalt dark alpha 6"],
  "border-weaker-selected": ["cobalt light alpha 4", "cobalt dark alpha 3"],
  "border-interactive-base": ["rule", "cobalt light 7"],
  "border-interactive-hover": ["rule", "cobalt light 8"],
  "border-interactive-active": ["rule", "cobalt light 9"],
  "border-interactive-selected": ["rule", "cobalt light 9"],
  "border-interactive-disabled": ["rule", "smoke light 8"],
  "border-interactive-focus": ["rule", "cobalt light 9"],
  "border-success-base": ["rule", "apple light 6"],
  "border-success-hover": ["rule", "apple light 7"],
  "border-success-selected": ["rule", "apple light 9"],
  "border-warning-base": ["rule", "solaris light 6"],
  "border-warning-hover": ["rule", "solaris light 7"],
  "border-warning-selected": ["rule", "solaris light 9"],
  "border-info-base": ["rule", "lilac light 6"],
  "border-info-hover": ["rule", "lilac light 7"],
  "border-info-selected": ["rule", "lilac light 9"],
  "icon-weak-hover": ["smoke light 8", "smoke light 7"],
  "icon-weak-active": ["smoke light 9", "smoke light 8"],
  "icon-weak-selected": ["smoke light 10", "smoke light 9"],
  "icon-weak-disabled": ["rule", "smoke light 4"],
  "icon-weak-focus": ["rule", "smoke light 9"],
  "icon-brand-base": ["rule", "white"],
  "icon-success-base": ["rule", "apple dark 9"],
  "icon-success-hover": ["rule", "apple dark 10"],
  "icon-warning-base": ["amber light 7", "amber dark 7"],
  "icon-warning-hover": ["amber light 8", "amber dark 8"],
  "icon-warning-active": ["amber light 11", "amber dark 11"],
  "icon-on-brand-base": ["rule", "smoke light alpha 11"],
  "icon-on-brand-hover": ["rule", "smoke light alpha 12"],
  "icon-on-brand-selected": ["rule", "smoke light alpha 12"],
  "icon-agent-docs-base": ["amber light 9", "amber dark 9"],
  "icon-on-success-base": ["apple light alpha 9", "apple dark alpha 9"],
  "icon-on-success-hover": ["apple light alpha 10", "apple dark alpha 10"],
  "icon-on-success-selected": ["apple light alpha 11", "apple dark alpha 11"],
  "icon-on-warning-base": ["amber light alpha 9", "amber dark alpha 9"],
  "icon-on-warning-hover": ["amber light alpha 10", "amber dark alpha 10"],
  "icon-on-warning-selected": ["amber light alpha 11", "amber dark alpha 11"],
  "icon-on-critical-base": ["ember light alpha 9", "ember dark alpha 9"],
  "icon-on-critical-hover": ["ember light alpha 10", "ember dark alpha 10"],
  "icon-on-critical-selected": ["ember light alpha 11", "ember dark alpha 11"],
  "icon-on-info-hover": ["lilac light alpha 10", "lilac dark alpha 10"],
  "icon-on-info-selected": ["lilac light alpha 11", "lilac dark alpha 11"],
  "syntax-warning": ["amber light 10", "amber dark 10"],
}

const STEP = /^(DA|DD|[NAPSWEIX])(\d{1,2})(?:@([\d.]+))?$/
const PALETTE_STEP = /^(\w+) (light|dark)( alpha)? (\d{1,2})$/

function paletteVar(palette: string, mode: ThemeMode, alpha: boolean, step: string) {
  return `var(--${palette}-${mode}${alpha ? "-alpha" : ""}-${step})`
}

function exceptionValue(text: string): string {
  if (text === "white") return "var(--white)"
  const step = PALETTE_STEP.exec(text)
  return step ? paletteVar(step[1]!, step[2] as ThemeMode, step[3] !== undefined, step[4]!) : text
}

function ruleValue(formula: string, mode: ThemeMode): string {
  const step = STEP.exec(formula)
  if (!step) return formula
  const colour = paletteVar(PALETTE_OF_SCALE[step[1]!]!, mode, step[1] === "A", step[2]!)
  if (step[3] === undefined) return colour
  return `color-mix(in srgb, ${colour} ${Math.round(Number(step[3]) * 100)}%, transparent)`
}

function overrides(mode: ThemeMode): Record<string, string> {
  const dark = mode === "dark"
  const result: Record<string, string> = {}
  for (const [token, light, darkFormula] of TOKEN_FORMULAS) {
    if (token === "icon-diff-modified-base") continue
    const exception = EXCEPTIONS[token]?.[dark ? 1 : 0]
    result[token] =
      exception !== undefined && exception !== "rule"
        ? exceptionValue(exception)
        : ruleValue(dark ? (darkFormula ?? light) : light, mode)
  }
  result["button-primary-base"] = paletteVar("smoke", mode, false, "12")
  return result
}

export const fc1: DesktopTheme = {
  name: "FC-1",
  id: "fc-1",
  light: {
    seeds: {
      neutral: "#8e8b8b",
      primary: "#dcde8d",
      success: "#12c905",
      warning: "#ffdc17",
      error: "#fc533a",
      info: "#a753ae",
      interactive: "#034cff",
      diffAdd: "#9ff29a",
      diffDelete: "#fc533a",
    },
    overrides: overrides("light"),
  },
  dark: {
    seeds: {
      neutral: "#716c6b",
      primary: "#fab283",
      success: "#12c905",
      warning: "#fcd53a",
      error: "#fc533a",
      info: "#edb2f1",
      interactive: "#034cff",
      diffAdd: "#c8ffc4",
      diffDelete: "#fc533a",
    },
    overrides: overrides("dark"),
  },
}
