import { describe, expect, it } from "vitest"
import { hexToRgb, srgbToLinear } from "./color"
import { TOKEN_FORMULAS } from "./formulas"
import { mix } from "./named-overrides"
import { resolveThemeVariant } from "./resolve"
import { BUILTIN_THEMES } from "./themes"

const BORDERS = ["", "weak-", "strong-"].flatMap((kind) =>
  ["base", "hover", "active", "selected", "disabled", "focus"].map((state) => `border-${kind}${state}`),
)
const DIFF = ["surface-diff-add-base", "surface-diff-delete-base", "surface-diff-hidden-base"]
const MARKDOWN = [
  "heading",
  "text",
  "link",
  "link-text",
  "code",
  "block-quote",
  "emph",
  "strong",
  "horizontal-rule",
  "list-item",
  "list-enumeration",
  "image",
  "image-text",
  "code-block",
].map((name) => `markdown-${name}`)
const COMMON = [
  "background-base",
  "background-weak",
  "background-strong",
  "background-stronger",
  "text-base",
  "text-weak",
  "text-strong",
  ...BORDERS,
  ...DIFF,
  ...["string", "primitive", "property", "type", "constant", "info"].map((name) => `syntax-${name}`),
  ...MARKDOWN,
]
const SURFACE_FAMILIES = TOKEN_FORMULAS.map(([token]) => token).filter((token) =>
  /^surface-(base|inset|float|raised|weak|strong)/.test(token),
)

type Case = [id: string, mode: "light" | "dark", added: string[], leftOut: string[], count: number]

// Each variant: the tokens it adds to the common forty-eight, those of them it leaves out, its count.
const CASES: Case[] = [
  ...["aura", "catppuccin", "dracula", "monokai", "nightowl", "nord", "onedarkpro", "shadesofpurple", "solarized"].flatMap(
    (id): Case[] => [
      [id, "light", [], [], 48],
      [id, "dark", [], [], 48],
    ],
  ),
  ["ayu", "light", ["surface-raised-base-hover"], [], 49],
  ["ayu", "dark", ["surface-raised-base-hover"], [], 49],
  ["gruvbox", "light", ["surface-raised-stronger-non-alpha"], [], 49],
  ["gruvbox", "dark", [], [], 48],
  ["vesper", "light", ["text-invert-strong"], ["border-weak-base"], 48],
  ["vesper", "dark", [], [], 48],
  [
    "carbonfox",
    "light",
    ["surface-float-base", "surface-float-base-hover", "surface-raised-strong", "surface-raised-stronger", "syntax-keyword"],
    [...BORDERS, ...DIFF],
    32,
  ],
  [
    "carbonfox",
    "dark",
    [
      "button-secondary-base",
      "button-secondary-hover",
      "icon-base",
      "icon-weak-base",
      "input-base",
      "input-hover",
      "text-weaker",
      "syntax-keyword",
      "surface-base",
      "surface-base-hover",
      "surface-base-active",
      "surface-inset-base",
      "surface-inset-base-hover",
      "surface-float-base",
      "surface-float-base-hover",
      "surface-raised-base",
      "surface-raised-base-hover",
      "surface-raised-base-active",
      "surface-raised-strong",
      "surface-raised-stronger",
    ],
    BORDERS.filter(
      (token) => !["border-base", "border-hover", "border-strong-base", "border-weak-base", "border-weak-hover"].includes(token),
    ),
    55,
  ],
  ["tokyonight", "light", [], [], 48],
  ["tokyonight", "dark", ["base", "base2", "base3", ...SURFACE_FAMILIES], [], 72],
]

function luminance(hex: string) {
  const [r, g, b] = hexToRgb(hex).map(srgbToLinear)
  return 0.2126 * r! + 0.7152 * g! + 0.0722 * b!
}
const contrast = (a: string, b: string) => {
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x)
  return (high! + 0.05) / (low! + 0.05)
}

describe("named themes' overrides", () => {
  it("cover all fourteen named themes, light and dark", () => {
    expect(new Set(CASES.map(([id]) => id))).toEqual(new Set(Object.keys(BUILTIN_THEMES).filter((id) => id !== "fc-1")))
    expect(CASES).toHaveLength(28)
  })

  it.each(CASES)("%s %s sets the common tokens with its own additions and omissions", (id, mode, added, leftOut, count) => {
    const overrides = BUILTIN_THEMES[id]![mode].overrides ?? {}
    const expected = [...COMMON.filter((token) => !leftOut.includes(token)), ...added]
    expect(Object.keys(overrides).sort()).toEqual([...new Set(expected)].sort())
    expect(Object.keys(overrides)).toHaveLength(count)
  })

  it("writes only colours, and only over tokens the engine knows", () => {
    const known = new Set(TOKEN_FORMULAS.map(([token]) => token))
    const bad: string[] = []
    for (const [id, mode] of CASES) {
      for (const [token, value] of Object.entries(BUILTIN_THEMES[id]![mode].overrides ?? {})) {
        if (!known.has(token)) bad.push(`${id} ${mode} ${token}: unknown token`)
        if (!/^#[0-9a-f]{6}$|^rgba\(\d+, \d+, \d+, [\d.]+\)$/.test(value)) bad.push(`${id} ${mode} ${token}: ${value}`)
      }
    }
    expect(bad).toEqual([])
  })

  it("keeps weak text, code and Markdown colours readable on the background (3:1)", () => {
    const faint: string[] = []
    for (const [id, mode] of CASES) {
      const variant = BUILTIN_THEMES[id]![mode]
      const tokens = resolveThemeVariant(variant, mode === "dark")
      const background = tokens.get("background-base")!
      const own = Object.keys(variant.overrides ?? {})
      for (const token of own.filter((name) => /^text-weak$|^syntax-|^markdown-(?!horizontal-rule)/.test(name))) {
        const value = tokens.get(token)!
        if (!value.startsWith("#")) continue
        const ratio = contrast(value, background)
        if (ratio < 3) faint.push(`${id} ${mode} ${token} ${value}: ${ratio.toFixed(2)}`)
      }
    }
    expect(faint).toEqual([])
  })
})

describe("mix", () => {
  it.each([
    ["#000000", "#ffffff", 0, "#000000"],
    ["#000000", "#ffffff", 1, "#ffffff"],
    ["#000000", "#ffffff", 0.5, "#808080"],
    ["#FF0000", "#0000ff", 0.25, "#bf0040"],
  ])("moves %s towards %s by %f", (from, to, amount, expected) => {
    expect(mix(from, to, amount)).toBe(expected)
  })
})
