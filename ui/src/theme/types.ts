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
