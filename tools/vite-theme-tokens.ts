// Writes the style sheet's token layer (ui/src/styles/tokens.css) from the theme engine when a
// build or dev server starts, so the first-paint copy of the default theme is always the
// engine's. The file is kept in the repository too; a unit test checks it is current.

import { readFileSync, writeFileSync } from "node:fs"
import { dirname, join } from "node:path"
import { fileURLToPath } from "node:url"
import type { Plugin } from "vite"
import { tokenSheet } from "../ui/src/theme/token-sheet"

export const TOKENS_CSS = join(dirname(fileURLToPath(import.meta.url)), "../ui/src/styles/tokens.css")

export function writeTokenSheet(path: string = TOKENS_CSS): boolean {
  const text = tokenSheet()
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

export function themeTokens(): Plugin {
  return {
    name: "larkspan-theme-tokens",
    enforce: "pre",
    buildStart() {
      writeTokenSheet()
    },
  }
}
