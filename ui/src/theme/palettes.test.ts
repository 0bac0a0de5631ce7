import { describe, expect, it } from "vitest"
import { hexToRgb } from "./color"
import { alphaSteps, composite, PALETTE_NAMES, PALETTES, solveAlpha } from "./palettes"

const bytes = (rgb: readonly number[]) => rgb.map((channel) => Math.round(channel * 255))

describe("palette alpha forms", () => {
  it("composite to their solid step within two per channel, over white and over dark step 1", () => {
    for (const name of PALETTE_NAMES) {
      for (const form of ["light", "dark"] as const) {
        const solid = PALETTES[name][form]
        const background = form === "light" ? "#ffffff" : solid[0]!
        alphaSteps(name, form).forEach((alpha, index) => {
          const got = bytes(composite(alpha, background))
          const want = bytes(hexToRgb(solid[index]!))
          for (let i = 0; i < 3; i++) {
            expect(Math.abs(got[i]! - want[i]!), `${name} ${form} alpha ${index + 1} ${alpha}`).toBeLessThanOrEqual(2)
          }
        })
      }
    }
  })

  it("solves for the least opacity: the channel furthest from the background sets it", () => {
    expect(solveAlpha("#fdfcfc", "#ffffff")).toBe("#55000003")
    expect(solveAlpha("#ffffff", "#ffffff")).toBe("#00000000")
    expect(solveAlpha("#000000", "#ffffff")).toBe("#000000ff")
    // Smoke light 10 and 11: the solver's pair, not the published one that swaps them.
    const [ten, eleven] = alphaSteps("smoke", "light").slice(9, 11)
    expect(ten).not.toBe("#0400009c")
    expect(Number.parseInt(ten!.slice(7), 16)).toBeLessThan(Number.parseInt(eleven!.slice(7), 16))
  })
})
