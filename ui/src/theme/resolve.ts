// Turns a theme variant's seeds into the token map: the scales, then every formula, then the
// variant's overrides in their order.

import { withAlpha } from "./color"
import { TOKEN_FORMULAS } from "./formulas"
import { generateNeutralAlphaScale, generateNeutralScale, generateScale, type Scale } from "./scales"
import type { ThemeVariant, TokenMap } from "./types"

const STEP = /^(DA|DD|[NAPSWEIX])(\d{1,2})(?:@([\d.]+))?$/

type Scales = Record<string, Scale>

function scalesOf(variant: ThemeVariant, isDark: boolean): Scales {
  const seeds = variant.seeds
  const neutral = generateNeutralScale(seeds.neutral, isDark)
  return {
    N: neutral,
    A: generateNeutralAlphaScale(neutral, isDark),
    P: generateScale(seeds.primary, isDark),
    S: generateScale(seeds.success, isDark),
    W: generateScale(seeds.warning, isDark),
    E: generateScale(seeds.error, isDark),
    I: generateScale(seeds.info, isDark),
    X: generateScale(seeds.interactive, isDark),
    DA: generateScale(seeds.diffAdd, isDark),
    DD: generateScale(seeds.diffDelete, isDark),
  }
}

function evaluate(formula: string, scales: Scales, tokens: TokenMap): string {
  if (formula.startsWith("=")) return tokens.get(formula.slice(1)) ?? ""
  const step = STEP.exec(formula)
  if (!step) return formula
  const colour = scales[step[1]!]![Number(step[2]) - 1]!
  return step[3] === undefined ? colour : withAlpha(colour, Number(step[3]))
}

/** The 251 generated tokens of a variant, with its overrides applied. */
export function resolveThemeVariant(variant: ThemeVariant, isDark: boolean): TokenMap {
  const scales = scalesOf(variant, isDark)
  const tokens: TokenMap = new Map()
  for (const [token, light, dark] of TOKEN_FORMULAS) {
    tokens.set(token, evaluate(isDark ? (dark ?? light) : light, scales, tokens))
  }
  for (const [token, value] of Object.entries(variant.overrides ?? {})) tokens.set(token, value)
  return tokens
}
