import { describe, expect, it } from "vitest"
import { hexToRgb, srgbToLinear } from "./color"
import { fc1 } from "./fc-1"
import { TOKEN_FORMULAS } from "./formulas"
import { alphaSteps, composite, PALETTES, type PaletteName } from "./palettes"
import { resolveThemeVariant } from "./resolve"
import { generateNeutralScale, generateScale } from "./scales"
import { BUILTIN_THEMES } from "./themes"

const nord = BUILTIN_THEMES.nord!

describe("resolveThemeVariant", () => {
  it("gives the 251 generated tokens in table order, from the scales", () => {
    // The seeds alone: the named themes' own overrides are tested with them.
    const tokens = resolveThemeVariant({ seeds: nord.dark.seeds }, true)
    expect(tokens.size).toBe(251)
    expect([...tokens.keys()]).toEqual(TOKEN_FORMULAS.map(([token]) => token))
    const neutral = generateNeutralScale(nord.dark.seeds.neutral, true)
    const interactive = generateScale(nord.dark.seeds.interactive, true)
    expect(tokens.get("background-base")).toBe(neutral[0])
    expect(tokens.get("background-stronger")).toBe(neutral[1])
    expect(tokens.get("text-interactive-base")).toBe(interactive[10])
    expect(tokens.get("border-selected")).toMatch(/^rgba\(\d+, \d+, \d+, 0\.9\)$/)
    expect(tokens.get("surface-inset-strong-hover")).toBe(tokens.get("surface-inset-strong"))
    expect(tokens.get("icon-diff-modified-base")).toBe(tokens.get("icon-warning-base"))
    expect(tokens.get("syntax-comment")).toBe("var(--text-weak)")
    expect(resolveThemeVariant({ seeds: nord.light.seeds }, false).get("background-stronger")).toBe("#fcfcfc")
  })

  it("lets overrides replace a token in place and add new ones at the end", () => {
    const tokens = resolveThemeVariant(
      { seeds: nord.light.seeds, overrides: { "text-base": "var(--smoke-light-3)", "brand-extra": "#123456" } },
      false,
    )
    expect(tokens.size).toBe(252)
    expect(tokens.get("text-base")).toBe("var(--smoke-light-3)")
    expect([...tokens.keys()].indexOf("text-base")).toBe(TOKEN_FORMULAS.findIndex(([token]) => token === "text-base"))
    expect([...tokens.keys()].at(-1)).toBe("brand-extra")
  })

  it("maps the default theme onto the palettes, with its departures", () => {
    const light = resolveThemeVariant(fc1.light, false)
    const dark = resolveThemeVariant(fc1.dark, true)
    expect(Object.keys(fc1.light.overrides!)).toHaveLength(251)
    expect(light.size).toBe(252)
    expect(light.get("text-base")).toBe("var(--smoke-light-11)")
    expect(dark.get("text-base")).toBe("var(--smoke-dark-alpha-11)")
    expect(light.get("background-base")).toBe("#f8f7f7")
    expect(light.get("border-weak-base")).toBe("var(--smoke-light-alpha-5)")
    expect(light.get("surface-diff-hidden-base")).toBe("var(--blue-light-3)")
    expect(light.get("icon-agent-plan-base")).toBe("var(--lilac-light-9)")
    expect(dark.get("icon-agent-ask-base")).toBe("var(--cobalt-dark-9)")
    expect(light.get("button-primary-base")).toBe("var(--smoke-light-12)")
    expect(dark.get("button-primary-base")).toBe("var(--smoke-dark-12)")
  })
})

// Resolves a token to an opaque colour: palette references looked up, translucent colours laid
// over the background.
function opaque(value: string, background: string, mode: "light" | "dark"): string {
  const reference = /^var\(--(\w+)-(light|dark)(-alpha)?-(\d+)\)$/.exec(value)
  if (reference) {
    const [, name, form, alpha, step] = reference
    const palette = name as PaletteName
    const colour = alpha
      ? alphaSteps(palette, form as "light" | "dark")[Number(step) - 1]!
      : PALETTES[palette][form as "light" | "dark"][Number(step) - 1]!
    return opaque(colour, background, mode)
  }
  if (/^#[0-9a-f]{8}$/i.test(value)) {
    const [r, g, b] = composite(value, background).map((c) => Math.round(c * 255))
    return `#${[r, g, b].map((c) => c!.toString(16).padStart(2, "0")).join("")}`
  }
  return value
}

function luminance(hex: string) {
  const [r, g, b] = hexToRgb(hex).map(srgbToLinear)
  return 0.2126 * r! + 0.7152 * g! + 0.0722 * b!
}

const contrast = (a: string, b: string) => {
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x)
  return (high! + 0.05) / (low! + 0.05)
}

describe("legibility", () => {
  it("gives text at least 4.5:1 on the background in all 30 variants", () => {
    const failures: string[] = []
    for (const theme of Object.values(BUILTIN_THEMES)) {
      for (const mode of ["light", "dark"] as const) {
        const tokens = resolveThemeVariant(theme[mode], mode === "dark")
        const background = opaque(tokens.get("background-base")!, "#ffffff", mode)
        for (const text of ["text-base", "text-strong"]) {
          const colour = opaque(tokens.get(text)!, background, mode)
          const ratio = contrast(colour, background)
          if (ratio < 4.5) failures.push(`${theme.id} ${mode} ${text}: ${ratio.toFixed(2)}`)
        }
      }
    }
    expect(failures).toEqual([])
  })
})
