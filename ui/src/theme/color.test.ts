import { describe, expect, it } from "vitest"
import { hexToOklch, hexToRgb, oklchToHex, rgbToHex, withAlpha } from "./color"
import { generateNeutralAlphaScale, generateNeutralScale, generateScale } from "./scales"
import { BUILTIN_THEMES } from "./themes"
import { SEED_KEYS } from "./types"

const bytes = (hex: string) => hexToRgb(hex).map((channel) => Math.round(channel * 255))

function expectNear(actual: string, expected: string, tolerance: number) {
  const a = bytes(actual)
  const b = bytes(expected)
  for (let i = 0; i < 3; i++) expect(Math.abs(a[i]! - b[i]!), `${actual} against ${expected}`).toBeLessThanOrEqual(tolerance)
}

const allSeeds = Object.values(BUILTIN_THEMES).flatMap((theme) =>
  [theme.light, theme.dark].flatMap((variant) => SEED_KEYS.map((key) => variant.seeds[key])),
)

describe("colour conversions", () => {
  it("reads three- and six-digit forms and writes clamped lower-case bytes", () => {
    expect(bytes("#f0a")).toEqual([255, 0, 170])
    expect(bytes("FFC799")).toEqual([255, 199, 153])
    expect(rgbToHex([1.2, -0.1, 0.5])).toBe("#ff0080")
    expect(withAlpha("#034cff", 0.3)).toBe("rgba(3, 76, 255, 0.3)")
  })

  it("brings every built-in seed back through OKLCH within one step per channel", () => {
    expect(allSeeds).toHaveLength(15 * 2 * 9)
    for (const seed of allSeeds) expectNear(oklchToHex(hexToOklch(seed)), seed, 1)
  })
})

describe("scales", () => {
  it("makes step 9 the seed itself, in both variants", () => {
    for (const seed of ["#034cff", "#fab283", "#8fbcbb", "#FF8080"]) {
      for (const dark of [false, true]) expectNear(generateScale(seed, dark)[8]!, seed, 1)
    }
  })

  it("clamps step 10 of a light seed above .95 lightness to white, and moves it .05 otherwise", () => {
    expect(hexToOklch("#fdffca").l).toBeGreaterThan(0.95)
    expect(generateScale("#fdffca", false)[9]).toBe("#ffffff")
    const seed = hexToOklch("#8fbcbb")
    expect(hexToOklch(generateScale("#8fbcbb", false)[9]!).l).toBeCloseTo(seed.l + 0.05, 2)
    expect(hexToOklch(generateScale("#8fbcbb", true)[9]!).l).toBeCloseTo(seed.l - 0.05, 2)
  })

  it("keeps the neutral scale's chroma at or under .02 with its fixed lightness", () => {
    for (const seed of ["#8e8b8b", "#f5e0dc", "#1a102b", "#a277ff"]) {
      const scale = generateNeutralScale(seed, false)
      expect(scale).toHaveLength(12)
      for (const step of scale) expect(hexToOklch(step).c).toBeLessThan(0.0215)
      expect(hexToOklch(scale[8]!).l).toBeCloseTo(0.62, 2)
    }
  })

  it("pulls the overlay scale towards the background, light towards white and dark towards black", () => {
    const lightNeutral = generateNeutralScale("#8e8b8b", false)
    const lightOverlay = generateNeutralAlphaScale(lightNeutral, false)
    const darkNeutral = generateNeutralScale("#716c6b", true)
    const darkOverlay = generateNeutralAlphaScale(darkNeutral, true)
    // Step 1 light: weight .01, base 1 - .008; the result is just under the base.
    expect(hexToOklch(lightOverlay[0]!).l).toBeCloseTo(0.995 * 0.01 + 0.992 * 0.99, 2)
    expect(hexToOklch(darkOverlay[11]!).l).toBeCloseTo(0.96 * 0.94 + (0.1 + 0.8 * 0.94) * 0.06, 2)
    for (const step of [...lightOverlay, ...darkOverlay]) expect(step).toMatch(/^#[0-9a-f]{6}$/)
  })
})
