// The code-font stacks: each font id's own families, then IBM Plex Mono and the common fallbacks.

const PLEX = ["IBM Plex Mono", "IBM Plex Mono Fallback"]
const FALLBACK = 'ui-monospace, SFMono-Regular, Menlo, Monaco, Consolas, "Liberation Mono", "Courier New", monospace'

const FAMILIES: Record<string, string[]> = {
  "ibm-plex-mono": [],
  "cascadia-code": ["Cascadia Code Nerd Font", "Cascadia Code NF", "Cascadia Mono NF"],
  "fira-code": ["Fira Code Nerd Font", "FiraMono Nerd Font", "FiraMono Nerd Font Mono"],
  hack: ["Hack Nerd Font", "Hack Nerd Font Mono"],
  inconsolata: ["Inconsolata Nerd Font", "Inconsolata Nerd Font Mono"],
  "intel-one-mono": ["Intel One Mono Nerd Font", "IntoneMono Nerd Font", "IntoneMono Nerd Font Mono"],
  iosevka: ["Iosevka Nerd Font", "Iosevka Nerd Font Mono"],
  "jetbrains-mono": [
    "JetBrains Mono Nerd Font",
    "JetBrainsMono Nerd Font Mono",
    "JetBrainsMonoNL Nerd Font",
    "JetBrainsMonoNL Nerd Font Mono",
  ],
  "meslo-lgs": ["Meslo LGS Nerd Font", "MesloLGS Nerd Font", "MesloLGM Nerd Font"],
  "roboto-mono": ["Roboto Mono Nerd Font", "RobotoMono Nerd Font", "RobotoMono Nerd Font Mono"],
  "source-code-pro": ["Source Code Pro Nerd Font", "SauceCodePro Nerd Font", "SauceCodePro Nerd Font Mono"],
  "ubuntu-mono": ["Ubuntu Mono Nerd Font", "UbuntuMono Nerd Font", "UbuntuMono Nerd Font Mono"],
}

/** The ids of the code fonts, in table order. */
export const MONO_FONT_IDS = Object.keys(FAMILIES)

/** The CSS font-family list of a code font; an unknown or absent id gives the IBM Plex Mono stack. */
export function monoFontFamily(id: string | undefined): string {
  const own = (id !== undefined && Object.hasOwn(FAMILIES, id) ? FAMILIES[id] : undefined) ?? []
  return [...own, ...PLEX].map((name) => `"${name}"`).join(", ") + ", " + FALLBACK
}
