// The twelve fixed colour palettes of the token layer, each with a light and a dark form of
// twelve steps and a translucent ("alpha") form of each that composites to the solid step over
// white (light) or over the palette's dark step 1 (dark).

import { hexToRgb, type Rgb } from "./color"

export const PALETTE_NAMES = [
  "smoke",
  "yuzu",
  "cobalt",
  "apple",
  "ember",
  "solaris",
  "lilac",
  "coral",
  "mint",
  "blue",
  "ink",
  "amber",
] as const
export type PaletteName = (typeof PALETTE_NAMES)[number]

const steps = (text: string) => text.split(" ")

export const PALETTES: Record<PaletteName, { light: string[]; dark: string[] }> = {
  smoke: {
    light: steps("#fdfcfc #f9f8f8 #f1f0f0 #e9e8e8 #e2e0e0 #dad9d9 #cfcecd #bcbbbb #8e8b8b #848181 #656363 #211e1e"),
    dark: steps("#131010 #1b1818 #252121 #2d2828 #343030 #3e3939 #4b4646 #645f5f #716c6b #7f7979 #b7b1b1 #f1ecec"),
  },
  yuzu: {
    light: steps("#fdfdfb #fbfceb #f8fac5 #f2f4a5 #e9eb9a #dcde8e #cccd7e #b6b768 #dcde8d #d2d384 #7c7c2c #3d3d23"),
    dark: steps("#11120c #181810 #262614 #313115 #3d3d18 #4a4a21 #5a5b2c #6f6f36 #fdffca #f4f6c1 #dbdda0 #eff1bd"),
  },
  cobalt: {
    light: steps("#fcfdff #f5faff #eaf2ff #daeaff #c8e0ff #b4d2ff #98bfff #73a4ff #034cff #0443de #1251ec #0f2b6c"),
    dark: steps("#091120 #0d172b #0c2255 #0c2a74 #113489 #18409b #204cb1 #2558d0 #034cff #0038ee #89b5ff #cde2ff"),
  },
  apple: {
    light: steps("#fafefa #f4fcf3 #e1fade #cef6c9 #b9efb3 #9fe598 #7dd676 #43c23b #12c905 #00bd00 #008600 #184115"),
    dark: steps("#0c140b #121b11 #152d13 #123d0f #174b14 #1d5b19 #226c1e #267f20 #12c905 #17bb0d #37db2e #aff7a8"),
  },
  ember: {
    light: steps("#fffcfb #fff6f3 #ffe9e4 #ffd7cc #ffc8ba #ffb7a6 #ffa392 #f68975 #fc533a #ef442a #da3319 #5c281f"),
    dark: steps("#170f0d #201412 #3c140d #530e05 #631409 #742216 #8d3324 #b64330 #fc533a #ee462d #ff917b #ffd1c8"),
  },
  solaris: {
    light: steps("#fefdfa #fffbea #fff6be #ffee9c #ffe47c #f2d775 #e0c76f #cdb047 #ffdc17 #fad337 #917500 #433c22"),
    dark: steps("#13110b #1b180f #2a2307 #382b00 #443500 #514307 #64551a #7f6c25 #fcd53a #f2cb2a #fdd63c #faebb5"),
  },
  lilac: {
    light: steps("#fffcff #fdf7fe #fceafd #faddfb #f5cff7 #eebff1 #e3a9e7 #d78bdd #a753ae #9946a0 #95429c #590b60"),
    dark: steps("#140f14 #1d141d #2f1e31 #3e2440 #4a2c4c #573859 #6c486e #8a5e8d #edb2f1 #e2a8e6 #dca2e0 #edd8ef"),
  },
  coral: {
    light: steps("#fffcfc #fff8f7 #ffebe8 #ffdbd5 #ffcdc5 #f9beb5 #e9aea6 #d49b93 #af7871 #a26c65 #9c665f #592a24"),
    dark: steps("#160f0e #1f1413 #391613 #481b17 #542621 #63332d #77453f #935e57 #ffd6d0 #f5ccc6 #e2a8a0 #fcd3cd"),
  },
  mint: {
    light: steps("#fafefa #f4fcf3 #dbfdd8 #c3fabf #adf2a8 #96e692 #81d47d #6abc67 #9ff29a #98e793 #318430 #1f461d"),
    dark: steps("#0d130c #121a12 #1a2a19 #1f3a1e #264824 #2d572b #356733 #3d7b3b #c8ffc4 #bff5bb #9dde99 #c4fbc0"),
  },
  blue: {
    light: steps("#f9fcff #f5faff #eaf4ff #e0efff #cde6fd #b9d9f8 #96c7f2 #5cafee #0091ff #007fef #0069db #00254d"),
    dark: steps("#0e161f #0f1b2d #0f233c #10294b #0e2f57 #0c3768 #094280 #0854a4 #0091ff #389eff #51a8ff #eaf6ff"),
  },
  ink: {
    light: steps("#fcfdfd #f8f9f9 #f0f1f1 #e8e9e9 #e0e2e2 #d9dada #cdcfcf #bbbcbc #8b8e8e #818484 #636565 #1e2121"),
    dark: steps("#101313 #181b1b #212525 #282d2d #303434 #393e3e #464b4b #5f6464 #6b7171 #797f7f #b1b7b7 #ecf1f1"),
  },
  amber: {
    light: steps("#fefdfb #fff9ed #fff4d5 #ffecbc #ffe3a2 #ffd386 #f3ba63 #ee9d2b #ffb224 #ffa01c #ad5700 #4e2009"),
    dark: steps("#1f1300 #271700 #341c00 #3f2200 #4a2900 #573300 #693f05 #824e00 #ffb224 #ffcb47 #f1a10d #fef3dd"),
  },
}

// Smoke's published alpha forms; steps 10 and 11 of the light form are left to the solver,
// since the published pair composites to steps 11 and 10.
const SMOKE_ALPHA = {
  light: steps("#55000003 #25000007 #1100000f #0c000017 #1100001f #07000026 #0b060032 #04000044 #07000074 - - #020000df"),
  dark: steps("#82383803 #e6c6c60b #edd5d516 #f2e1e11e #f5e8e826 #f5e8e831 #f7ecec3f #faf5f559 #faf5f467 #fbf5f576 #fcf9f9b2 #fdfbfbf0"),
}

const byte = (value: number) => Math.round(Math.min(1, Math.max(0, value)) * 255)
const hexByte = (value: number) => value.toString(16).padStart(2, "0")

/**
 * The least-opaque colour that composites to `target` over `background`: per channel the
 * opacity must reach the distance to the target as a share of the room towards 0 or 1.
 */
export function solveAlpha(target: string, background: string): string {
  const t = hexToRgb(target)
  const b = hexToRgb(background)
  let alpha = 0
  for (let i = 0; i < 3; i++) {
    const need = t[i]! > b[i]! ? (t[i]! - b[i]!) / (1 - b[i]!) : t[i]! < b[i]! ? (b[i]! - t[i]!) / b[i]! : 0
    alpha = Math.max(alpha, need)
  }
  const alphaByte = Math.ceil(alpha * 255 - 1e-9)
  if (alphaByte === 0) return "#00000000"
  const a = alphaByte / 255
  const channel = (i: number) => byte((t[i]! - (1 - a) * b[i]!) / a)
  return `#${hexByte(channel(0))}${hexByte(channel(1))}${hexByte(channel(2))}${hexByte(alphaByte)}`
}

/** An eight-digit colour laid over an opaque one. */
export function composite(over: string, background: string): Rgb {
  const digits = over.replace(/^#/, "")
  const alpha = Number.parseInt(digits.slice(6, 8) || "ff", 16) / 255
  const top = hexToRgb(digits.slice(0, 6))
  const bottom = hexToRgb(background)
  return [0, 1, 2].map((i) => top[i]! * alpha + bottom[i]! * (1 - alpha)) as unknown as Rgb
}

export const WHITE = "#ffffff"

/** The alpha form of a palette: solver values, or smoke's published ones. */
export function alphaSteps(name: PaletteName, form: "light" | "dark"): string[] {
  const solid = PALETTES[name][form]
  const background = form === "light" ? WHITE : solid[0]!
  const published = name === "smoke" ? SMOKE_ALPHA[form] : undefined
  return solid.map((step, index) => {
    const given = published?.[index]
    return given && given !== "-" ? given : solveAlpha(step, background)
  })
}
