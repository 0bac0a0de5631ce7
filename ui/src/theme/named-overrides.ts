// The hand-tuned colours of the fourteen named themes: the backgrounds, texts, borders, diff
// backgrounds, syntax and Markdown colours of each published scheme, written over the tokens the
// engine generates from its seeds. A few themes carry more (their own surfaces, say); the
// `EXTRA` table has those.

import { hexToRgb, rgbToHex, withAlpha } from "./color"
import type { ThemeMode, ThemeSeeds } from "./types"

/**
 * One variant of a published scheme. Each field lists colours in a fixed order:
 * - `background`: base, weak, strong, stronger;
 * - `text`: base, weak, strong;
 * - `line`: the scheme's border colour and its accent for selected borders;
 * - `syntax`: string, primitive, property, type, constant, info;
 * - `markdown`: heading, link, link text, code, block quote and emphasis, strong, horizontal rule.
 */
export interface SchemeColours {
  background: string
  text: string
  line: string
  syntax: string
  markdown: string
}

type Named = Record<ThemeMode, SchemeColours>

export const SCHEMES: Record<string, Named> = {
  aura: {
    light: {
      background: "#f5f0ff #ede6fb #faf8ff #fdfcff",
      text: "#4d4a5a #7a768a #1f1d2b",
      line: "#e0d7f5 #a277ff",
      syntax: "#23855a #9a6210 #a23fb4 #1f7a9c #c23d3d #1f7a9c",
      markdown: "#7b4fe0 #1f7a9c #a23fb4 #23855a #9a6210 #c23d3d #d9d0ee",
    },
    dark: {
      background: "#15141b #1c1b22 #110f18 #131219",
      text: "#c9c8cc #8a8a8a #edecee",
      line: "#29263c #a277ff",
      syntax: "#61ffca #ffca85 #f694ff #82e2ff #ff6767 #82e2ff",
      markdown: "#a277ff #82e2ff #f694ff #61ffca #ffca85 #ff6767 #3b3a46",
    },
  },
  ayu: {
    light: {
      background: "#fdfaf4 #f3efe7 #fffdf9 #ffffff",
      text: "#5c6166 #8a9199 #2f3337",
      line: "#e7e2d8 #4aa8c8",
      syntax: "#5f7f00 #a86a10 #2a7fb8 #2a7fb8 #8a5cb8 #23876a",
      markdown: "#a86a10 #2a7fb8 #23876a #5f7f00 #8a5cb8 #c95f1e #e4ded2",
    },
    dark: {
      background: "#0f1419 #131a21 #0b0e14 #0d1117",
      text: "#bfbdb6 #828a93 #e6e1cf",
      line: "#1f2630 #39bae6",
      syntax: "#aad94c #ffb454 #39bae6 #59c2ff #d2a6ff #95e6cb",
      markdown: "#ffb454 #39bae6 #95e6cb #aad94c #e6b450 #ff8f40 #2d3640",
    },
  },
  carbonfox: {
    light: {
      background: "#ffffff #f4f4f4 #ffffff #fafafa",
      text: "#525252 #6f6f6f #161616",
      line: "#c6c6c6 #0f62fe",
      syntax: "#198038 #0072c3 #8a3ffc #007d79 #d02670 #0043ce",
      markdown: "#0f62fe #0072c3 #007d79 #198038 #8a3ffc #da1e28 #c6c6c6",
    },
    dark: {
      background: "#161616 #1c1c1c #0c0c0c #121212",
      text: "#b6b8bb #7b7c7e #f2f4f8",
      line: "#2a2a2a #78a9ff",
      syntax: "#25be6a #33b1ff #78a9ff #08bdba #3ddbd9 #33b1ff",
      markdown: "#78a9ff #33b1ff #3ddbd9 #25be6a #ff7eb6 #be95ff #353535",
    },
  },
  catppuccin: {
    light: {
      background: "#eff1f5 #e6e9ef #f5f6f9 #fafafc",
      text: "#5c5f77 #6c6f85 #4c4f69",
      line: "#ccd0da #7287fd",
      // The published light colours, darkened just enough to read on its base.
      syntax: "#3c9628 #1e66f5 #c262a8 #b77418 #e0580a #1d8fa3",
      markdown: "#d20f39 #1e66f5 #687be6 #3c9628 #b77418 #e0580a #bcc0cc",
    },
    dark: {
      background: "#1e1e2e #181825 #11111b #151521",
      text: "#bac2de #a6adc8 #cdd6f4",
      line: "#313244 #b4befe",
      syntax: "#a6e3a1 #89b4fa #f5c2e7 #f9e2af #fab387 #74c7ec",
      markdown: "#f38ba8 #89b4fa #b4befe #a6e3a1 #f9e2af #fab387 #45475a",
    },
  },
  dracula: {
    light: {
      background: "#f8f8f2 #efefe8 #fcfcf8 #ffffff",
      text: "#3a3a44 #6c664b #1f1f1f",
      line: "#dedccf #7c6bf5",
      syntax: "#846e15 #14710a #a3144d #036a96 #644ac9 #036a96",
      markdown: "#644ac9 #036a96 #a3144d #14710a #846e15 #a34d14 #dedccf",
    },
    dark: {
      background: "#282a36 #21222c #191a21 #1d1e26",
      text: "#e2e2dc #7d88b5 #f8f8f2",
      line: "#44475a #bd93f9",
      syntax: "#f1fa8c #50fa7b #ff79c6 #8be9fd #bd93f9 #8be9fd",
      markdown: "#bd93f9 #8be9fd #ff79c6 #50fa7b #f1fa8c #ffb86c #44475a",
    },
  },
  gruvbox: {
    light: {
      background: "#fbf1c7 #f2e5bc #f9f5d7 #fdf8e1",
      text: "#504945 #7c6f64 #3c3836",
      line: "#ebdbb2 #076678",
      syntax: "#79740e #427b58 #076678 #b57614 #8f3f71 #076678",
      markdown: "#b57614 #076678 #427b58 #79740e #8f3f71 #af3a03 #d5c4a1",
    },
    dark: {
      background: "#282828 #32302f #1d2021 #242424",
      text: "#d5c4a1 #a89984 #ebdbb2",
      line: "#3c3836 #83a598",
      syntax: "#b8bb26 #8ec07c #83a598 #fabd2f #d3869b #83a598",
      markdown: "#fabd2f #83a598 #8ec07c #b8bb26 #d3869b #fe8019 #504945",
    },
  },
  monokai: {
    light: {
      background: "#fdf8ec #f5efe0 #fffcf5 #ffffff",
      text: "#49483e #75715e #272822",
      line: "#e8e1cf #bf7bff",
      syntax: "#8a7f1f #5a8a0c #b05d00 #17799c #7e57c2 #17799c",
      markdown: "#5a8a0c #17799c #7e57c2 #8a7f1f #b05d00 #d81b60 #e0d8c3",
    },
    dark: {
      background: "#272822 #2d2e27 #1e1f1c #23241f",
      text: "#cfcfc2 #90908a #f8f8f2",
      line: "#3e3d32 #ae81ff",
      syntax: "#e6db74 #a6e22e #fd971f #66d9ef #ae81ff #66d9ef",
      markdown: "#a6e22e #66d9ef #ae81ff #e6db74 #fd971f #f92672 #49483e",
    },
  },
  nightowl: {
    light: {
      background: "#fbfbfb #f0f0f0 #ffffff #fdfdfd",
      text: "#4b5a6b #7a8595 #403f53",
      line: "#d9d9d9 #4876d6",
      syntax: "#b25553 #4876d6 #0c969b #994cc3 #aa0982 #4876d6",
      markdown: "#4876d6 #0c7f84 #994cc3 #08916a #b25553 #aa0982 #d9d9d9",
    },
    dark: {
      background: "#011627 #0b2942 #010e1a #01111d",
      text: "#b9c4d4 #7e97ac #d6deeb",
      line: "#122d42 #82aaff",
      syntax: "#ecc48d #82aaff #7fdbca #ffcb8b #f78c6c #82aaff",
      markdown: "#82aaff #7fdbca #c792ea #addb67 #ecc48d #f78c6c #1d3b53",
    },
  },
  nord: {
    light: {
      background: "#eceff4 #e5e9f0 #f5f7fa #fafbfc",
      text: "#4c566a #6b7689 #2e3440",
      line: "#d8dee9 #5e81ac",
      syntax: "#55733f #2e6a8e #4f73a0 #3a7473 #8e5684 #2e6a8e",
      markdown: "#4f73a0 #3f6f9c #3a7473 #55733f #93661f #a5532f #d8dee9",
    },
    dark: {
      background: "#2e3440 #3b4252 #292e39 #323845",
      text: "#d8dee9 #9aa5b8 #eceff4",
      line: "#434c5e #88c0d0",
      syntax: "#a3be8c #88c0d0 #81a1c1 #8fbcbb #b48ead #88c0d0",
      markdown: "#88c0d0 #81a1c1 #8fbcbb #a3be8c #ebcb8b #d08770 #4c566a",
    },
  },
  onedarkpro: {
    light: {
      background: "#fafafa #f0f0f1 #ffffff #fdfdfd",
      text: "#4f525e #6f7380 #383a42",
      line: "#dbdbdc #528bff",
      syntax: "#3f873e #3a6fe0 #d24d40 #9c6b00 #8a5e00 #0177a8",
      markdown: "#d24d40 #3a6fe0 #0177a8 #3f873e #9c6b00 #8a5e00 #dbdbdc",
    },
    dark: {
      background: "#282c34 #21252b #1e222a #23272e",
      text: "#abb2bf #7f848e #d7dae0",
      line: "#3e4452 #61afef",
      syntax: "#98c379 #61afef #e06c75 #e5c07b #d19a66 #56b6c2",
      markdown: "#e06c75 #61afef #56b6c2 #98c379 #e5c07b #d19a66 #3e4452",
    },
  },
  shadesofpurple: {
    light: {
      background: "#f7ebff #efe0fb #fcf7ff #ffffff",
      text: "#463a5c #7a6a94 #2d2b55",
      line: "#e2d2f2 #7a5af8",
      syntax: "#24804c #8c6900 #0d7a96 #ad5d00 #c4376a #0d7a96",
      markdown: "#7a5af8 #0d7a96 #a333bf #24804c #8c6900 #c4376a #dccbee",
    },
    dark: {
      background: "#2d2b55 #1e1e3f #1a102b #222145",
      text: "#e0dff5 #a599e9 #ffffff",
      line: "#3e3b72 #c792ff",
      syntax: "#a5ff90 #fad000 #9effff #ff9d00 #ff628c #9effff",
      markdown: "#fad000 #9effff #fb94ff #a5ff90 #ff9d00 #ff628c #4d4a80",
    },
  },
  solarized: {
    light: {
      background: "#fdf6e3 #eee8d5 #fffbf0 #fffdf7",
      text: "#586e75 #657b83 #073642",
      line: "#e6dfc8 #268bd2",
      syntax: "#23877f #1f78b8 #5f63b8 #8f6c00 #c02e73 #1f78b8",
      markdown: "#b8430f #1f78b8 #23877f #6b7b00 #8f6c00 #c02e73 #d9d2bd",
    },
    dark: {
      background: "#002b36 #073642 #00212b #002631",
      text: "#93a1a1 #657b83 #eee8d5",
      line: "#114452 #268bd2",
      syntax: "#2aa198 #268bd2 #6c71c4 #b58900 #d33682 #268bd2",
      markdown: "#cb4b16 #268bd2 #2aa198 #859900 #b58900 #d33682 #586e75",
    },
  },
  tokyonight: {
    light: {
      background: "#e1e2e7 #d0d5e3 #e9e9ed #f0f0f3",
      text: "#3760bf #6172b0 #283457",
      line: "#c4c8da #2e7de9",
      syntax: "#4f6933 #2a70d0 #0f7a66 #006788 #9c5100 #006788",
      markdown: "#2a70d0 #006788 #8a4ad9 #4f6933 #7d6037 #9c5100 #c4c8da",
    },
    dark: {
      background: "#1a1b26 #1f2335 #16161e #181923",
      text: "#a9b1d6 #737aa2 #c0caf5",
      line: "#292e42 #7aa2f7",
      syntax: "#9ece6a #7aa2f7 #73daca #2ac3de #ff9e64 #7dcfff",
      markdown: "#7aa2f7 #7dcfff #bb9af7 #9ece6a #e0af68 #ff9e64 #3b4261",
    },
  },
  vesper: {
    light: {
      background: "#f0f0f0 #e6e6e6 #f7f7f7 #ffffff",
      text: "#3b3b3b #6e6e6e #101010",
      line: "#d4d4d4 #b86e2e",
      syntax: "#16735a #96541b #555555 #96541b #96541b #16735a",
      markdown: "#96541b #16735a #96541b #16735a #555555 #101010 #d4d4d4",
    },
    dark: {
      background: "#101010 #161616 #0a0a0a #0d0d0d",
      text: "#a0a0a0 #7e7e7e #ffffff",
      line: "#282828 #ffc799",
      syntax: "#99ffe4 #ffc799 #a0a0a0 #ffc799 #ffc799 #99ffe4",
      markdown: "#ffc799 #99ffe4 #ffc799 #99ffe4 #a0a0a0 #ffffff #282828",
    },
  },
}

/** Tokens some themes set beyond the common forty-eight, in the order they are written. */
const EXTRA: Record<string, Partial<Record<ThemeMode, Record<string, string>>>> = {
  ayu: {
    light: { "surface-raised-base-hover": "#f0ebe0" },
    dark: { "surface-raised-base-hover": "#1a222c" },
  },
  gruvbox: { light: { "surface-raised-stronger-non-alpha": "#f9f5d7" } },
  vesper: { light: { "text-invert-strong": "#ffffff" } },
  carbonfox: {
    light: {
      "surface-float-base": "#161616",
      "surface-float-base-hover": "#262626",
      "surface-raised-strong": "#ffffff",
      "surface-raised-stronger": "#ffffff",
      "syntax-keyword": "#0f62fe",
    },
    dark: {
      "button-secondary-base": "#252525",
      "button-secondary-hover": "#2a2a2a",
      "icon-base": "#7b7c7e",
      "icon-weak-base": "#525253",
      "input-base": "#1c1c1c",
      "input-hover": "#252525",
      "text-weaker": "#6e6f70",
      "syntax-keyword": "#be95ff",
      "surface-base": "#1c1c1c",
      "surface-base-hover": "#252525",
      "surface-base-active": "#2a2a2a",
      "surface-inset-base": "#0c0c0c",
      "surface-inset-base-hover": "#121212",
      "surface-float-base": "#0c0c0c",
      "surface-float-base-hover": "#161616",
      "surface-raised-base": "#1c1c1c",
      "surface-raised-base-hover": "#252525",
      "surface-raised-base-active": "#2a2a2a",
      "surface-raised-strong": "#252525",
      "surface-raised-stronger": "#2a2a2a",
    },
  },
  tokyonight: {
    dark: {
      base: "#1f2335",
      base2: "#24283b",
      base3: "#292e42",
      "surface-base": "#1f2335",
      "surface-base-hover": "#24283b",
      "surface-base-active": "#292e42",
      "surface-base-interactive-active": "rgba(122, 162, 247, 0.2)",
      "surface-inset-base": "#16161e",
      "surface-inset-base-hover": "#1a1b26",
      "surface-inset-strong": "#13131a",
      "surface-inset-strong-hover": "#16161e",
      "surface-float-base": "#16161e",
      "surface-float-base-hover": "#1f2335",
      "surface-raised-base": "#1f2335",
      "surface-raised-base-hover": "#24283b",
      "surface-raised-base-active": "#292e42",
      "surface-raised-strong": "#24283b",
      "surface-raised-strong-hover": "#292e42",
      "surface-raised-stronger": "#292e42",
      "surface-raised-stronger-hover": "#2f3549",
      "surface-raised-stronger-non-alpha": "#292e42",
      "surface-weak": "#1f2335",
      "surface-weaker": "#24283b",
      "surface-strong": "#292e42",
    },
  },
}

const BORDER_TOKENS = ["", "weak-", "strong-"].flatMap((kind) =>
  ["base", "hover", "active", "selected", "disabled", "focus"].map((state) => `border-${kind}${state}`),
)

/** Where a theme sets fewer than the eighteen border tokens: those it sets; the rest stay generated. */
const BORDERS_KEPT: Record<string, Partial<Record<ThemeMode, readonly string[]>>> = {
  carbonfox: {
    light: [],
    dark: ["border-base", "border-hover", "border-strong-base", "border-weak-base", "border-weak-hover"],
  },
  vesper: { light: BORDER_TOKENS.filter((token) => token !== "border-weak-base") },
}

/** Themes whose variant keeps the generated diff backgrounds. */
const GENERATED_DIFF = new Set(["carbonfox light"])

const colours = (text: string) => text.split(" ")

/** `from` moved towards `to` by `amount` (0 to 1), in sRGB. */
export function mix(from: string, to: string, amount: number): string {
  const a = hexToRgb(from)
  const b = hexToRgb(to)
  return rgbToHex([0, 1, 2].map((i) => a[i]! + (b[i]! - a[i]!) * amount) as unknown as [number, number, number])
}

function borders(background: string, strong: string, line: string, accent: string): Record<string, string> {
  const towardText = (amount: number) => mix(line, strong, amount)
  const towardBackground = (amount: number) => mix(line, background, amount)
  return {
    "border-base": line,
    "border-hover": towardText(0.15),
    "border-active": towardText(0.25),
    "border-selected": accent,
    "border-disabled": towardBackground(0.4),
    "border-focus": towardText(0.3),
    "border-weak-base": towardBackground(0.45),
    "border-weak-hover": line,
    "border-weak-active": towardText(0.1),
    "border-weak-selected": withAlpha(accent, 0.5),
    "border-weak-disabled": towardBackground(0.6),
    "border-weak-focus": towardText(0.15),
    "border-strong-base": towardText(0.2),
    "border-strong-hover": towardText(0.3),
    "border-strong-active": towardText(0.2),
    "border-strong-selected": withAlpha(accent, 0.6),
    "border-strong-disabled": line,
    "border-strong-focus": towardText(0.3),
  }
}

const MARKDOWN = [
  "markdown-heading",
  "markdown-text",
  "markdown-link",
  "markdown-link-text",
  "markdown-code",
  "markdown-block-quote",
  "markdown-emph",
  "markdown-strong",
  "markdown-horizontal-rule",
  "markdown-list-item",
  "markdown-list-enumeration",
  "markdown-image",
  "markdown-image-text",
  "markdown-code-block",
] as const

/** The overrides of a named theme's variant, made from its scheme colours and seeds. */
export function namedOverrides(id: string, mode: ThemeMode, seeds: ThemeSeeds): Record<string, string> {
  const scheme = SCHEMES[id]![mode]
  const [base, weak, strong, stronger] = colours(scheme.background)
  const [textBase, textWeak, textStrong] = colours(scheme.text)
  const [line, accent] = colours(scheme.line)
  const [string, primitive, property, type, constant, info] = colours(scheme.syntax)
  const [heading, link, linkText, code, quote, bold, rule] = colours(scheme.markdown)
  const overrides: Record<string, string> = {
    "background-base": base!,
    "background-weak": weak!,
    "background-strong": strong!,
    "background-stronger": stronger!,
    "text-base": textBase!,
    "text-weak": textWeak!,
    "text-strong": textStrong!,
  }
  const allBorders = borders(base!, textStrong!, line!, accent!)
  for (const token of BORDERS_KEPT[id]?.[mode] ?? BORDER_TOKENS) overrides[token] = allBorders[token]!
  if (!GENERATED_DIFF.has(`${id} ${mode}`)) {
    // Diff rows tinted with the scheme's own add, delete and interactive colours.
    const tint = mode === "light" ? 0.22 : 0.18
    overrides["surface-diff-add-base"] = mix(base!, seeds.diffAdd, tint)
    overrides["surface-diff-delete-base"] = mix(base!, seeds.diffDelete, tint)
    overrides["surface-diff-hidden-base"] = mix(base!, seeds.interactive, 0.12)
  }
  Object.assign(overrides, {
    "syntax-string": string,
    "syntax-primitive": primitive,
    "syntax-property": property,
    "syntax-type": type,
    "syntax-constant": constant,
    "syntax-info": info,
  })
  const markdown = [heading, textStrong, link, linkText, code, quote, quote, bold, rule, link, linkText, link, linkText, textStrong]
  MARKDOWN.forEach((token, index) => {
    overrides[token] = markdown[index]!
  })
  return { ...overrides, ...EXTRA[id]?.[mode] }
}
