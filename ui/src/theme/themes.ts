// The built-in colour themes, in menu order. Each follows the published scheme of its name;
// "fc-1" is the default.

import { fc1 } from "./fc-1"
import { namedOverrides } from "./named-overrides"
import { type DesktopTheme, SEED_KEYS, type ThemeSeeds } from "./types"

export const DEFAULT_THEME_ID = "fc-1"

const seeds = (text: string): ThemeSeeds =>
  Object.fromEntries(text.split(" ").map((colour, index) => [SEED_KEYS[index], colour])) as ThemeSeeds

// Seeds in the order neutral, primary, success, warning, error, info, interactive, diffAdd, diffDelete.
const SEEDED: readonly [id: string, name: string, light: string, dark: string][] = [
  [
    "aura",
    "Aura",
    "#f5f0ff #a277ff #40bf7a #d9a24a #d94f4f #5bb8d9 #a277ff #b3e6cc #f5b3b3",
    "#15141b #a277ff #61ffca #ffca85 #ff6767 #82e2ff #a277ff #61ffca #ff6767",
  ],
  [
    "ayu",
    "Ayu",
    "#fdfaf4 #4aa8c8 #5fb978 #ea9f41 #e6656a #2f9bce #4aa8c8 #b1d780 #e6656a",
    "#0f1419 #3fb7e3 #78d05c #e4a75c #f58572 #66c6f1 #3fb7e3 #59c57c #f58572",
  ],
  [
    "carbonfox",
    "Carbonfox",
    "#8e8e8e #0072c3 #198038 #f1c21b #da1e28 #0043ce #0f62fe #198038 #da1e28",
    "#393939 #33b1ff #42be65 #f1c21b #ff8389 #78a9ff #4589ff #42be65 #ff8389",
  ],
  [
    "catppuccin",
    "Catppuccin",
    "#f5e0dc #7287fd #40a02b #df8e1d #d20f39 #04a5e5 #7287fd #a6d189 #e78284",
    "#1e1e2e #b4befe #a6d189 #f4b8e4 #f38ba8 #89dceb #b4befe #94e2d5 #f38ba8",
  ],
  [
    "dracula",
    "Dracula",
    "#f8f8f2 #7c6bf5 #2fbf71 #f7a14d #d9536f #1d7fc5 #7c6bf5 #9fe3b3 #f8a1b8",
    "#1d1e28 #bd93f9 #50fa7b #ffb86c #ff5555 #8be9fd #bd93f9 #2fb27d #ff6b81",
  ],
  [
    "gruvbox",
    "Gruvbox",
    "#fbf1c7 #076678 #79740e #b57614 #9d0006 #8f3f71 #076678 #79740e #9d0006",
    "#282828 #83a598 #b8bb26 #fabd2f #fb4934 #d3869b #83a598 #b8bb26 #fb4934",
  ],
  [
    "monokai",
    "Monokai",
    "#fdf8ec #bf7bff #4fb54b #f1a948 #e54b4b #2d9ad7 #bf7bff #bfe7a3 #f6a3ae",
    "#272822 #ae81ff #a6e22e #fd971f #f92672 #66d9ef #ae81ff #4d7f2a #f4477c",
  ],
  [
    "nightowl",
    "Night Owl",
    "#f0f0f0 #4876d6 #2aa298 #c96765 #de3d3b #4876d6 #4876d6 #2aa298 #de3d3b",
    "#011627 #82aaff #c5e478 #ecc48d #ef5350 #82aaff #82aaff #c5e478 #ef5350",
  ],
  [
    "nord",
    "Nord",
    "#eceff4 #5e81ac #8fbcbb #d08770 #bf616a #81a1c1 #5e81ac #a3be8c #bf616a",
    "#2e3440 #88c0d0 #a3be8c #d08770 #bf616a #81a1c1 #88c0d0 #81a1c1 #bf616a",
  ],
  [
    "onedarkpro",
    "One Dark Pro",
    "#f5f6f8 #528bff #4fa66d #d19a66 #e06c75 #61afef #528bff #c2ebcf #f7c1c5",
    "#1e222a #61afef #98c379 #e5c07b #e06c75 #56b6c2 #61afef #4b815a #b2555f",
  ],
  [
    "shadesofpurple",
    "Shades of Purple",
    "#f7ebff #7a5af8 #3dd598 #f7c948 #ff6bd5 #62d4ff #7a5af8 #c8f8da #ffc3ef",
    "#1a102b #c792ff #7be0b0 #ffd580 #ff7ac6 #7dd4ff #c792ff #53c39f #d85aa0",
  ],
  [
    "solarized",
    "Solarized",
    "#fdf6e3 #268bd2 #859900 #b58900 #dc322f #2aa198 #268bd2 #c6dc7a #f2a1a1",
    "#002b36 #6c71c4 #859900 #b58900 #dc322f #2aa198 #6c71c4 #4c7654 #c34b4b",
  ],
  [
    "tokyonight",
    "Tokyonight",
    "#e1e2e7 #2e7de9 #587539 #8c6c3e #c94060 #007197 #2e7de9 #4f8f7b #d05f7c",
    "#1a1b26 #7aa2f7 #9ece6a #e0af68 #f7768e #7dcfff #7aa2f7 #41a6b5 #c34043",
  ],
  [
    "vesper",
    "Vesper",
    "#F0F0F0 #FFC799 #99FFE4 #FFC799 #FF8080 #FFC799 #FFC799 #99FFE4 #FF8080",
    "#101010 #FFC799 #99FFE4 #FFC799 #FF8080 #FFC799 #FFC799 #99FFE4 #FF8080",
  ],
]

/** The fifteen built-in themes by id, in menu order. */
export const BUILTIN_THEMES: Record<string, DesktopTheme> = Object.fromEntries([
  [fc1.id, fc1],
  ...SEEDED.map(([id, name, light, dark]) => {
    const variant = (text: string, mode: "light" | "dark") => {
      const seeded = seeds(text)
      return { seeds: seeded, overrides: namedOverrides(id, mode, seeded) }
    }
    return [id, { name, id, light: variant(light, "light"), dark: variant(dark, "dark") }]
  }),
])
