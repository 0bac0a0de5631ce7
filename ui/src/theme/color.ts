// Colour arithmetic of the theme engine: hexadecimal sRGB to OKLCH and back. Channels are
// numbers in [0, 1]; lightness and chroma are OKLCH's, hue in degrees.

export type Rgb = readonly [r: number, g: number, b: number]
export interface Oklch {
  l: number
  c: number
  h: number
}

export function hexToRgb(hex: string): Rgb {
  let digits = hex.replace(/^#/, "")
  if (digits.length === 3) digits = [...digits].map((digit) => digit + digit).join("")
  const value = Number.parseInt(digits.slice(0, 6), 16)
  return [((value >> 16) & 255) / 255, ((value >> 8) & 255) / 255, (value & 255) / 255]
}

export function rgbToHex(rgb: Rgb): string {
  const byte = (channel: number) =>
    Math.round(Math.min(1, Math.max(0, channel)) * 255)
      .toString(16)
      .padStart(2, "0")
  return `#${byte(rgb[0])}${byte(rgb[1])}${byte(rgb[2])}`
}

export function srgbToLinear(c: number): number {
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4
}

export function linearToSrgb(c: number): number {
  return c <= 0.0031308 ? 12.92 * c : 1.055 * c ** (1 / 2.4) - 0.055
}

/** sRGB (gamma-encoded) to OKLCH. */
export function rgbToOklch(rgb: Rgb): Oklch {
  const [r, g, b] = rgb.map(srgbToLinear) as unknown as Rgb
  const l = Math.cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b)
  const m = Math.cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b)
  const s = Math.cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b)
  const L = 0.2104542553 * l + 0.793617785 * m - 0.0040720468 * s
  const A = 1.9779984951 * l - 2.428592205 * m + 0.4505937099 * s
  const B = 0.0259040371 * l + 0.7827717662 * m - 0.808675766 * s
  let h = (Math.atan2(B, A) * 180) / Math.PI
  if (h < 0) h += 360
  return { l: L, c: Math.hypot(A, B), h }
}

/** OKLCH to sRGB (gamma-encoded); colours outside the gamut come back unclamped. */
export function oklchToRgb(color: Oklch): Rgb {
  const radians = (color.h * Math.PI) / 180
  const A = color.c * Math.cos(radians)
  const B = color.c * Math.sin(radians)
  const l = (color.l + 0.3963377774 * A + 0.2158037573 * B) ** 3
  const m = (color.l - 0.1055613458 * A - 0.0638541728 * B) ** 3
  const s = (color.l - 0.0894841775 * A - 1.291485548 * B) ** 3
  return [
    linearToSrgb(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
    linearToSrgb(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
    linearToSrgb(-0.0041960863 * l - 0.7034186147 * m + 1.707614701 * s),
  ]
}

export function hexToOklch(hex: string): Oklch {
  return rgbToOklch(hexToRgb(hex))
}

export function oklchToHex(color: Oklch): string {
  return rgbToHex(oklchToRgb(color))
}

/** The colour with an opacity, as `rgba(R, G, B, opacity)` with byte channels. */
export function withAlpha(hex: string, opacity: number): string {
  const [r, g, b] = hexToRgb(hex).map((channel) => Math.round(channel * 255))
  return `rgba(${r}, ${g}, ${b}, ${opacity})`
}
