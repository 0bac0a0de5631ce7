// The terminal's colours: from the active theme's tokens when it has them, else fixed defaults.

export interface TerminalColors {
  background: string
  foreground: string
  cursor: string
  selectionBackground: string
}

const DEFAULTS = {
  light: { background: "#fcfcfc", foreground: "#211e1e" },
  dark: { background: "#191515", foreground: "#d4d4d4" },
} as const

const HEX = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i

/** A "#" colour at the given alpha as "rgba(r, g, b, a)"; undefined for anything else. */
export function rgba(colour: string, alpha: number): string | undefined {
  const match = HEX.exec(colour.trim())
  if (!match) return undefined
  const hex = match[1]!.length === 3 ? [...match[1]!].map((c) => c + c).join("") : match[1]!
  const [r, g, b] = [0, 2, 4].map((at) => Number.parseInt(hex.slice(at, at + 2), 16))
  return `rgba(${r}, ${g}, ${b}, ${alpha})`
}

/**
 * `tokens` are the active theme's resolved tokens for the mode, when the theme has seeds for it.
 * The strongest text colour is "text-stronger"; themes that stop at "text-strong" use that.
 */
export function terminalColors(mode: "light" | "dark", tokens?: ReadonlyMap<string, string>): TerminalColors {
  const fallback = DEFAULTS[mode]
  const alpha = mode === "dark" ? 0.25 : 0.2
  const themed = tokens && {
    foreground: tokens.get("text-stronger") ?? tokens.get("text-strong"),
    background: tokens.get("background-stronger"),
  }
  const foreground = themed?.foreground && themed.background ? themed.foreground : fallback.foreground
  const background = themed?.foreground && themed.background ? themed.background : fallback.background
  return {
    background,
    foreground,
    cursor: foreground,
    selectionBackground: rgba(foreground, alpha) ?? rgba(fallback.foreground, alpha)!,
  }
}

const RGB = /^rgba?\(\s*([\d.]+)[,\s]+([\d.]+)[,\s]+([\d.]+)(?:\s*[,/]\s*([\d.]+%?))?\s*\)$/i

function hex(channels: number[]): string {
  return `#${channels.map((c) => Math.round(Math.max(0, Math.min(255, c))).toString(16).padStart(2, "0")).join("")}`
}

/**
 * A computed CSS colour ("rgb(...)" or "rgba(...)") as an opaque "#" colour, a translucent one laid
 * over `under` (itself a "#" colour); undefined for anything else or a fully transparent colour.
 */
export function opaqueHex(computed: string, under = "#000000"): string | undefined {
  const match = RGB.exec(computed.trim())
  if (!match) return HEX.test(computed.trim()) ? computed.trim() : undefined
  const [r, g, b] = [match[1], match[2], match[3]].map(Number) as [number, number, number]
  const alphaText = match[4]
  const alpha = alphaText === undefined ? 1 : alphaText.endsWith("%") ? Number.parseFloat(alphaText) / 100 : Number(alphaText)
  if (!(alpha > 0)) return undefined
  if (alpha >= 1) return hex([r, g, b])
  const base = rgba(under, 1)?.match(/\d+/g)?.map(Number) ?? [0, 0, 0]
  return hex([r, g, b].map((c, i) => c * alpha + base[i]! * (1 - alpha)))
}
