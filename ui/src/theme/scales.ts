// The twelve-step scales a theme's seeds turn into. Step n of a scale is index n - 1.

import { hexToOklch, type Oklch, oklchToHex } from "./color"

export type Scale = readonly string[]

const SCALE = {
  light: {
    lightness: [0.99, 0.97, 0.94, 0.9, 0.85, 0.79, 0.72, 0.64, null, 0.05, 0.45, 0.25],
    chroma: [0.1, 0.15, 0.25, 0.35, 0.45, 0.55, 0.7, 0.85, 1, 1, 0.95, 0.85],
  },
  dark: {
    lightness: [0.15, 0.18, 0.22, 0.26, 0.32, 0.38, 0.46, 0.56, null, -0.05, 0.75, 0.93],
    chroma: [0.15, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.85, 1, 1, 0.9, 0.6],
  },
} as const

const NEUTRAL_LIGHTNESS = {
  light: [0.995, 0.98, 0.96, 0.94, 0.91, 0.88, 0.84, 0.78, 0.62, 0.56, 0.46, 0.2],
  dark: [0.13, 0.16, 0.2, 0.24, 0.28, 0.33, 0.4, 0.52, 0.58, 0.66, 0.82, 0.96],
} as const

const NEUTRAL_ALPHA_WEIGHT = {
  light: [0.01, 0.03, 0.06, 0.09, 0.12, 0.15, 0.2, 0.27, 0.46, 0.61, 0.5, 0.87],
  dark: [0.02, 0.04, 0.08, 0.12, 0.16, 0.2, 0.26, 0.36, 0.44, 0.52, 0.72, 0.94],
} as const

const NEUTRAL_CHROMA_CAP = 0.02

const variant = (isDark: boolean) => (isDark ? "dark" : "light")

/**
 * Twelve steps around a seed: step 9 is the seed, step 10 the seed's lightness moved by .05
 * (white for a light seed above .95).
 */
export function generateScale(seed: string, isDark: boolean): Scale {
  const { l, c, h } = hexToOklch(seed)
  const table = SCALE[variant(isDark)]
  return table.lightness.map((lightness, index) => {
    // Steps 9 and 10 are relative to the seed: null is the seed itself, 10 an offset from it.
    const stepLightness = lightness === null ? l : index === 9 ? l + lightness : lightness
    // White is the only colour of lightness 1; past it the chroma would tint the clamp.
    if (stepLightness >= 1) return "#ffffff"
    return oklchToHex({ l: stepLightness, c: c * table.chroma[index]!, h })
  })
}

/** The grey scale: the seed's hue, chroma at most .02, fixed lightness per step. */
export function generateNeutralScale(seed: string, isDark: boolean): Scale {
  const { c, h } = hexToOklch(seed)
  const chroma = Math.min(c, NEUTRAL_CHROMA_CAP)
  return NEUTRAL_LIGHTNESS[variant(isDark)].map((l) => oklchToHex({ l, c: chroma, h }))
}

/** The overlay scale: each neutral step pulled towards the background, as opaque colours. */
export function generateNeutralAlphaScale(neutral: Scale, isDark: boolean): Scale {
  return NEUTRAL_ALPHA_WEIGHT[variant(isDark)].map((t, index) => {
    const step: Oklch = hexToOklch(neutral[index]!)
    const base = isDark ? 0.1 + 0.8 * t : 1 - 0.8 * t
    return oklchToHex({ l: step.l * t + base * (1 - t), c: step.c, h: step.h })
  })
}
