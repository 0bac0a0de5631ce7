// The style sheet's token layer, written from the engine: the palettes, the fixed tokens and a
// first-paint copy of the default theme. The build writes it to ui/src/styles/tokens.css.

import { fc1 } from "./fc-1"
import { alphaSteps, PALETTE_NAMES, PALETTES } from "./palettes"
import { resolveThemeVariant } from "./resolve"
import { themeToCss } from "./apply"
import type { ThemeMode } from "./types"

const soft = (light: number, dark: number) => `light-dark(rgba(19, 16, 16, ${light}), rgba(0, 0, 0, ${dark}))`

const FIXED: readonly [string, string][] = [
  ["black", "#000"],
  ["white", "#fff"],
  ["font-family-sans", '"Inter", "Inter Fallback"'],
  ["font-family-sans--font-feature-settings", '"ss03" 1'],
  ["font-family-mono", '"IBM Plex Mono", "IBM Plex Mono Fallback"'],
  ["font-family-mono--font-feature-settings", '"ss01" 1'],
  ["font-size-small", "13px"],
  ["font-size-base", "14px"],
  ["font-size-large", "16px"],
  ["font-size-x-large", "20px"],
  ["font-weight-regular", "400"],
  ["font-weight-medium", "500"],
  ["line-height-large", "150%"],
  ["line-height-x-large", "180%"],
  ["line-height-2x-large", "200%"],
  ["letter-spacing-normal", "0"],
  // Published as the plain numbers -.16 and -.32, which a rule cannot use; as lengths they tighten.
  ["letter-spacing-tight", "-0.01em"],
  ["letter-spacing-tightest", "-0.02em"],
  ["paragraph-spacing-base", "0"],
  ["spacing", ".25rem"],
  ["breakpoint-sm", "40rem"],
  ["breakpoint-md", "48rem"],
  ["breakpoint-lg", "64rem"],
  ["breakpoint-xl", "80rem"],
  ["breakpoint-2xl", "96rem"],
  ...(["3xs", "2xs", "xs", "sm", "md", "lg", "xl", "2xl", "3xl", "4xl", "5xl", "6xl", "7xl"] as const).map(
    (size, index): [string, string] => [`container-${size}`, `${[16, 18, 20, 24, 28, 32, 36, 42, 48, 56, 64, 72, 80][index]}rem`],
  ),
  ["animate-pulse", "pulse-opacity 2s ease-in-out infinite"],
  ["radius-xs", ".125rem"],
  ["radius-sm", ".25rem"],
  ["radius-md", ".375rem"],
  ["radius-lg", ".5rem"],
  ["radius-xl", ".625rem"],
  ["shadow-xs", `0 1px 2px -0.5px ${soft(0.04, 0.32)}, 0 0.5px 1.5px 0 ${soft(0.025, 0.24)}, 0 1px 3px 0 ${soft(0.05, 0.24)}`],
  ["shadow-md", `0 6px 12px -2px ${soft(0.08, 0.36)}, 0 4px 8px -2px ${soft(0.06, 0.28)}, 0 1px 2px ${soft(0.06, 0.24)}`],
  ["shadow-lg", `0 16px 48px -6px ${soft(0.12, 0.48)}, 0 6px 12px -2px ${soft(0.06, 0.32)}, 0 1px 2.5px ${soft(0.06, 0.24)}`],
  ["shadow-xxs-border", "0 0 0 0.5px var(--border-weak-base)"],
  ["shadow-xs-border", "0 0 0 1px var(--border-base), var(--shadow-xs)"],
  ["shadow-xs-border-base", "0 0 0 1px var(--border-weak-base), var(--shadow-xs)"],
  ["shadow-xs-border-hover", "0 0 0 1px var(--border-weak-selected), var(--shadow-xs)"],
  ["shadow-xs-border-select", "0 0 0 1px var(--border-selected), 0 0 0 3px var(--border-weak-selected), var(--shadow-xs)"],
  [
    "shadow-xs-border-focus",
    "0 0 0 1px var(--border-base), 0 0 0 2px var(--background-weak), 0 0 0 3px var(--border-selected), var(--shadow-xs)",
  ],
  ["shadow-xs-border-critical-base", "0 0 0 1px var(--border-critical-selected)"],
  [
    "shadow-xs-border-critical-focus",
    "0 0 0 1px var(--border-critical-selected), 0 0 0 3px color-mix(in srgb, var(--border-critical-selected) 30%, transparent), var(--shadow-xs)",
  ],
  [
    "shadow-lg-border-base",
    `0 0 0 1px var(--border-weak-base), 0 36px 80px ${soft(0.03, 0.2)}, 0 13px 29px ${soft(0.03, 0.18)}, 0 6px 14px ${soft(0.04, 0.16)}, 0 3px 7px ${soft(0.04, 0.14)}, 0 1px 2px ${soft(0.06, 0.12)}`,
  ],
  // State names the control styles use, aliased to the semantic tokens they mean.
  ["surface-hover", "var(--surface-base-hover)"],
  ["surface-focus", "var(--surface-base-active)"],
  ["surface-disabled", "var(--surface-inset-base)"],
  ["text-error", "var(--text-on-critical-base)"],
  ["border-error", "var(--border-critical-selected)"],
  ["color-primary", "var(--text-interactive-base)"],
]

const declarations = (entries: Iterable<readonly [string, string]>, indent: string) =>
  [...entries].map(([name, value]) => `${indent}--${name}: ${value};`).join("\n")

function palettes(indent: string): string {
  const lines: string[] = []
  for (const name of PALETTE_NAMES) {
    for (const form of ["light", "dark"] as const) {
      PALETTES[name][form].forEach((colour, index) => lines.push(`${indent}--${name}-${form}-${index + 1}: ${colour};`))
      alphaSteps(name, form).forEach((colour, index) =>
        lines.push(`${indent}--${name}-${form}-alpha-${index + 1}: ${colour};`),
      )
    }
  }
  return lines.join("\n")
}

function defaultTheme(mode: ThemeMode, indent: string): string {
  const tokens = resolveThemeVariant(mode === "dark" ? fc1.dark : fc1.light, mode === "dark")
  return [
    `${indent}color-scheme: ${mode};`,
    `${indent}--text-mix-blend-mode: ${mode === "dark" ? "plus-lighter" : "multiply"};`,
    `${indent}${themeToCss(tokens).replaceAll("\n  ", `\n${indent}`)}`,
  ].join("\n")
}

/**
 * The utility framework's variables for the tokens: one colour per semantic token (so a class
 * such as `bg-surface-base` or `text-text-strong` names the token) and the two font families.
 */
export function utilityAliases(): string {
  const tokens = [...resolveThemeVariant(fc1.light, false).keys()]
  const colours = tokens.map((token) => `  --color-${token}: var(--${token});`).join("\n")
  return `/* Written by the build from ui/src/theme (token-sheet.ts); edit the engine, not this file. */
@theme inline {
${colours}
  --font-sans: var(--font-family-sans);
  --font-mono: var(--font-family-mono);
}
`
}

/** The whole tokens.css text. */
export function tokenSheet(): string {
  return `/* Written by the build from ui/src/theme (token-sheet.ts); edit the engine, not this file. */
@layer tokens {
  :root {
${palettes("    ")}

${declarations(FIXED, "    ")}
  }

  /* The default theme, for the first frame; the live theme's style element replaces it. A scheme
     on the root (set by the preload script) wins over the system preference. */
  :root {
${defaultTheme("light", "    ")}
  }

  @media (prefers-color-scheme: dark) {
    :root:not([data-color-scheme="light"]) {
${defaultTheme("dark", "      ")}
    }
  }

  :root[data-color-scheme="dark"] {
${defaultTheme("dark", "    ")}
  }
}
`
}
