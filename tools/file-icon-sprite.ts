// Builds the file-type icon sprite from the material icon set package (MIT): one symbol per
// icon name the file-icon table uses, the name's kebab form looked up in the set. A name the set
// lacks fails the build, so the table can never point at a missing symbol.

import { readFileSync } from "node:fs"
import { createRequire } from "node:module"
import { spriteIconNames } from "../ui/src/file-icon/choose"

interface IconSet {
  width?: number
  height?: number
  icons: Record<string, { body: string; width?: number; height?: number }>
  aliases?: Record<string, { parent: string }>
}

// Table names whose kebab form the set spells differently.
const RENAMED: Record<string, string> = { Folder: "folder-base", FolderOpen: "folder-base-open" }

export const kebab = (name: string) =>
  name
    .replaceAll("_", "-")
    .replace(/(?<=[a-z0-9])([A-Z])/g, "-$1")
    .toLowerCase()

function loadSet(): IconSet {
  const require = createRequire(import.meta.url)
  return JSON.parse(readFileSync(require.resolve("@iconify-json/material-icon-theme/icons.json"), "utf8"))
}

export function fileIconSprite(names: readonly string[] = spriteIconNames(), set: IconSet = loadSet()): string {
  const missing: string[] = []
  const symbols = names.map((name) => {
    let key = RENAMED[name] ?? kebab(name)
    key = set.aliases?.[key]?.parent ?? key
    const icon = set.icons[key]
    if (!icon) {
      missing.push(`${name} (${key})`)
      return ""
    }
    const width = icon.width ?? set.width ?? 16
    const height = icon.height ?? set.height ?? 16
    return `<symbol id="${name}" viewBox="0 0 ${width} ${height}">${icon.body}</symbol>`
  })
  if (missing.length > 0) throw new Error(`The file-icon set has no icon for: ${missing.join(", ")}`)
  return `<svg xmlns="http://www.w3.org/2000/svg">${symbols.join("")}</svg>\n`
}
