// The rule that picks a path's file-type icon.

import { FILE_ICONS } from "./table"

export type FileNodeType = "file" | "directory"

const lookup = (table: Record<string, string>, key: string) => (Object.hasOwn(table, key) ? table[key] : undefined)

/** The open form of a folder icon; other icons stay as they are. */
export function openVariant(icon: string): string {
  if (!icon.startsWith("Folder")) return icon
  if (icon.endsWith("_light")) return `${icon.slice(0, -"_light".length)}Open_light`
  if (icon.endsWith("Open")) return icon
  return `${icon}Open`
}

/** The last path component, without trailing separators, lower-cased. */
function baseName(path: string): string {
  const parts = path.replace(/[/\\]+$/, "").split(/[/\\]/)
  return (parts.at(-1) ?? "").toLowerCase()
}

export function chooseIconName(path: string, type: FileNodeType, expanded = false): string {
  const name = baseName(path)
  if (type === "directory") {
    for (const candidate of [name, `.${name}`, `_${name}`, `__${name}__`]) {
      const icon = lookup(FILE_ICONS.folderNames, candidate)
      if (icon) return expanded ? openVariant(icon) : icon
    }
    return expanded ? FILE_ICONS.defaults.folderOpen : FILE_ICONS.defaults.folder
  }
  const exact = lookup(FILE_ICONS.fileNames, name)
  if (exact) return exact
  // The whole name, then the part after each dot, longest first: "app.test.ts" tries
  // "app.test.ts", "test.ts" and "ts".
  const candidates = [name]
  for (let index = name.indexOf("."); index !== -1; index = name.indexOf(".", index + 1)) {
    const suffix = name.slice(index + 1)
    if (suffix && !candidates.includes(suffix)) candidates.push(suffix)
  }
  for (const candidate of candidates) {
    const icon = lookup(FILE_ICONS.fileExtensions, candidate)
    if (icon) return icon
  }
  return FILE_ICONS.defaults.file
}

/** Every symbol the sprite must hold: each table icon, and the open form of each folder icon. */
export function spriteIconNames(): string[] {
  const names = new Set<string>([
    ...Object.values(FILE_ICONS.fileNames),
    ...Object.values(FILE_ICONS.fileExtensions),
    ...Object.values(FILE_ICONS.folderNames),
    ...Object.values(FILE_ICONS.defaults),
  ])
  for (const icon of Object.values(FILE_ICONS.folderNames)) names.add(openVariant(icon))
  return [...names].sort()
}
