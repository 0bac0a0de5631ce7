// The interface and code font faces shipped with the front end. The code faces are the plain
// published builds under the family names the code-font setting asks for; no symbol-patched
// build is packaged, and Hack, Intel One Mono and Meslo LGS are not shipped at all (their
// settings fall back to IBM Plex Mono).

import cascadiaBold from "@fontsource/cascadia-code/files/cascadia-code-latin-700-normal.woff2?url"
import cascadiaRegular from "@fontsource/cascadia-code/files/cascadia-code-latin-400-normal.woff2?url"
import firaBold from "@fontsource/fira-code/files/fira-code-latin-700-normal.woff2?url"
import firaRegular from "@fontsource/fira-code/files/fira-code-latin-400-normal.woff2?url"
import plexBold from "@fontsource/ibm-plex-mono/files/ibm-plex-mono-latin-700-normal.woff2?url"
import plexMedium from "@fontsource/ibm-plex-mono/files/ibm-plex-mono-latin-500-normal.woff2?url"
import plexRegular from "@fontsource/ibm-plex-mono/files/ibm-plex-mono-latin-400-normal.woff2?url"
import inconsolataBold from "@fontsource/inconsolata/files/inconsolata-latin-700-normal.woff2?url"
import inconsolataRegular from "@fontsource/inconsolata/files/inconsolata-latin-400-normal.woff2?url"
import iosevkaBold from "@fontsource/iosevka/files/iosevka-latin-700-normal.woff2?url"
import iosevkaRegular from "@fontsource/iosevka/files/iosevka-latin-400-normal.woff2?url"
import jetbrainsBold from "@fontsource/jetbrains-mono/files/jetbrains-mono-latin-700-normal.woff2?url"
import jetbrainsRegular from "@fontsource/jetbrains-mono/files/jetbrains-mono-latin-400-normal.woff2?url"
import robotoBold from "@fontsource/roboto-mono/files/roboto-mono-latin-700-normal.woff2?url"
import robotoRegular from "@fontsource/roboto-mono/files/roboto-mono-latin-400-normal.woff2?url"
import sourceCodeBold from "@fontsource/source-code-pro/files/source-code-pro-latin-700-normal.woff2?url"
import sourceCodeRegular from "@fontsource/source-code-pro/files/source-code-pro-latin-400-normal.woff2?url"
import ubuntuBold from "@fontsource/ubuntu-mono/files/ubuntu-mono-latin-700-normal.woff2?url"
import ubuntuRegular from "@fontsource/ubuntu-mono/files/ubuntu-mono-latin-400-normal.woff2?url"
import inter from "@fontsource-variable/inter/files/inter-latin-wght-normal.woff2?url"

export interface FontFace {
  family: string
  /** A weight or a "from to" range. */
  weight: string
  /** A shipped file, or a local font by name. */
  source: { url: string; format: "woff2" | "woff2-variations" } | { local: string }
  /** Metric overrides that make a local fallback take the space of the real face. */
  metrics?: boolean
  preload?: boolean
}

const file = (url: string, format: "woff2" | "woff2-variations" = "woff2") => ({ url, format })
const pair = (family: string, regular: string, bold: string): FontFace[] => [
  { family, weight: "400", source: file(regular) },
  { family, weight: "700", source: file(bold) },
]

export const FONT_FACES: readonly FontFace[] = [
  { family: "Inter", weight: "100 900", source: file(inter, "woff2-variations"), preload: true },
  { family: "Inter Fallback", weight: "400", source: { local: "Arial" }, metrics: true },
  { family: "IBM Plex Mono", weight: "400", source: file(plexRegular), preload: true },
  { family: "IBM Plex Mono", weight: "500", source: file(plexMedium) },
  { family: "IBM Plex Mono", weight: "700", source: file(plexBold) },
  { family: "IBM Plex Mono Fallback", weight: "400", source: { local: "Courier New" }, metrics: true },
  ...pair("JetBrains Mono Nerd Font", jetbrainsRegular, jetbrainsBold),
  ...pair("Fira Code Nerd Font", firaRegular, firaBold),
  ...pair("Cascadia Code Nerd Font", cascadiaRegular, cascadiaBold),
  ...pair("Source Code Pro Nerd Font", sourceCodeRegular, sourceCodeBold),
  ...pair("Inconsolata Nerd Font", inconsolataRegular, inconsolataBold),
  ...pair("Roboto Mono Nerd Font", robotoRegular, robotoBold),
  ...pair("Ubuntu Mono Nerd Font", ubuntuRegular, ubuntuBold),
  ...pair("Iosevka Nerd Font", iosevkaRegular, iosevkaBold),
]

function faceCss(face: FontFace): string {
  const source =
    "local" in face.source
      ? `local("${face.source.local}")`
      : `url("${face.source.url}") format("${face.source.format}")`
  const lines = [
    `font-family: "${face.family}";`,
    `src: ${source};`,
    `font-weight: ${face.weight};`,
    "font-style: normal;",
    "font-display: swap;",
  ]
  if (face.metrics) {
    lines.push("size-adjust: 100%;", "ascent-override: 97%;", "descent-override: 25%;", "line-gap-override: 1%;")
  }
  return `@font-face {\n  ${lines.join("\n  ")}\n}`
}

/** The style block of every face. */
export function fontFaceCss(faces: readonly FontFace[] = FONT_FACES): string {
  return faces.map(faceCss).join("\n")
}
