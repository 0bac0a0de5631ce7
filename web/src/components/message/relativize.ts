// Project paths in agent text read shorter without the project directory in front.

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")
}

/**
 * Removes every occurrence of `directory` from `text` where the directory ends a path or is
 * followed by a separator, so "/a/app/src/x" reads "/src/x" while "/a/app-old/x" stays whole.
 * The root "/" and an empty directory are never removed.
 */
export function relativizeProjectPaths(text: string, directory: string | undefined): string {
  if (!text) return ""
  if (!directory) return text
  const trimmed = directory.length > 1 ? directory.replace(/[\\/]+$/, "") : directory
  if (!trimmed || trimmed === "/" || trimmed === "\\") return text
  const pattern = new RegExp(`${escapeRegExp(trimmed)}(?=$|[\\\\/\\s'"\`()\\[\\]<>,;:!?*])`, "g")
  return text.replace(pattern, "")
}
