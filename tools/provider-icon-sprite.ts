// Builds the provider sprite: this program's own monogram per provider (a rounded square with
// one or two letters), and a plain mark for "synthetic", the fallback of unknown providers.

import { monogram, PROVIDER_ICON_IDS } from "../ui/src/provider-icon/ids"

const FRAME = `<rect x="0.5" y="0.5" width="15" height="15" rx="3.5" fill="none" stroke="currentColor"/>`

function symbol(id: string): string {
  const body =
    id === "synthetic"
      ? `${FRAME}<circle cx="8" cy="8" r="2.5" fill="currentColor"/>`
      : `${FRAME}<text x="8" y="11" text-anchor="middle" font-family="Inter, Arial, sans-serif" font-size="${monogram(id).length > 1 ? 6.5 : 8}" font-weight="600" fill="currentColor">${monogram(id)}</text>`
  return `<symbol id="${id}" viewBox="0 0 16 16">${body}</symbol>`
}

export function providerIconSprite(): string {
  return `<svg xmlns="http://www.w3.org/2000/svg">${PROVIDER_ICON_IDS.map(symbol).join("")}</svg>\n`
}
