// The shapes of a colour theme document and of the user's scheme choice.

export const SEED_KEYS = [
  "neutral",
  "primary",
  "success",
  "warning",
  "error",
  "info",
  "interactive",
  "diffAdd",
  "diffDelete",
] as const

export type SeedKey = (typeof SEED_KEYS)[number]
export type ThemeSeeds = Record<SeedKey, string>

export interface ThemeVariant {
  seeds: ThemeSeeds
  /** Token names without "--" to any CSS value; each replaces or adds a token. */
  overrides?: Record<string, string>
}

export interface DesktopTheme {
  $schema?: string
  name: string
  id: string
  light: ThemeVariant
  dark: ThemeVariant
}

export type ColorScheme = "system" | "light" | "dark"
export type ThemeMode = "light" | "dark"

/** Token names (without "--") to values, in the order they are written. */
export type TokenMap = Map<string, string>

const HEX_COLOUR = /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i
// Overrides are written into a style rule: a value may not end the declaration or the rule.
const TOKEN_NAME = /^[a-z0-9-]+$/i
const CSS_VALUE = /^[^;{}<>]*$/

/**
 * Whether a value is a theme document whose two variants have all nine seeds as hex colours and
 * overrides that stay inside their declarations.
 */
export function isThemeDocument(value: unknown): value is DesktopTheme {
  if (typeof value !== "object" || value === null) return false
  const theme = value as Partial<DesktopTheme>
  const validVariant = (variant: ThemeVariant | undefined) =>
    typeof variant === "object" &&
    variant !== null &&
    SEED_KEYS.every((key) => typeof variant.seeds?.[key] === "string" && HEX_COLOUR.test(variant.seeds[key])) &&
    (variant.overrides === undefined ||
      (typeof variant.overrides === "object" &&
        Object.entries(variant.overrides).every(([token, css]) => TOKEN_NAME.test(token) && typeof css === "string" && CSS_VALUE.test(css))))
  return typeof theme.id === "string" && theme.id !== "" && typeof theme.name === "string" && validVariant(theme.light) && validVariant(theme.dark)
}
