// Writes the front end's generated sources when a build or dev server starts: the style sheet's
// token layer from the theme engine (so the first-paint copy of the default theme is always the
// engine's), the utility framework's aliases of the tokens, and the provider and file-type icon
// sprites. The files are kept in the repository too; unit tests check they are current.

import { readFileSync, writeFileSync } from "node:fs"
import { dirname, join } from "node:path"
import { fileURLToPath } from "node:url"
import type { Plugin } from "vite"
import { tokenSheet, utilityAliases } from "../ui/src/theme/token-sheet"
import { fileIconSprite } from "./file-icon-sprite"
import { providerIconSprite } from "./provider-icon-sprite"

const ui = (path: string) => join(dirname(fileURLToPath(import.meta.url)), "../ui/src", path)

export const GENERATED = {
  tokens: { path: ui("styles/tokens.css"), text: tokenSheet },
  utilityAliases: { path: ui("styles/utility-aliases.css"), text: utilityAliases },
  providerSprite: { path: ui("provider-icon/sprite.svg"), text: providerIconSprite },
  fileIconSprite: { path: ui("file-icon/sprite.svg"), text: fileIconSprite },
} as const

function writeIfChanged(path: string, text: string): boolean {
  let current: string | undefined
  try {
    current = readFileSync(path, "utf8")
  } catch {
    current = undefined
  }
  if (current === text) return false
  writeFileSync(path, text)
  return true
}

/** Writes every generated file that differs; a missing file-type icon throws. */
export function writeGenerated(): string[] {
  return Object.values(GENERATED)
    .filter((file) => writeIfChanged(file.path, file.text()))
    .map((file) => file.path)
}

export function generatedSources(): Plugin {
  return {
    name: "larkspan-generated-sources",
    enforce: "pre",
    buildStart() {
      writeGenerated()
    },
  }
}
