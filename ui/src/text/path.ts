// Path display helpers. Both "/" and "\" separate components, so paths from either
// kind of system display the same way.

const SEPARATOR = /[\\/]/
const TRAILING_SEPARATORS = /[\\/]+$/

function components(path: string): string[] {
  return path.replace(TRAILING_SEPARATORS, "").split(SEPARATOR)
}

/** The last component of a path ("" for an empty path). */
export function getFilename(path: string | undefined | null): string {
  if (!path) return ""
  return components(path).at(-1) ?? ""
}

/** The components before the last, joined with "/" and followed by "/" ("" for an empty path). */
export function getDirectory(path: string | undefined | null): string {
  if (!path) return ""
  return components(path).slice(0, -1).join("/") + "/"
}

/**
 * A file name that fits in `limit` characters: unchanged when it fits, else the stem is
 * shortened around "…" so the extension stays visible, or, when the extension leaves no
 * room, the first `limit - 1` characters followed by "…".
 */
export function getFilenameTruncated(path: string | undefined | null, limit = 20): string {
  const name = getFilename(path)
  if (name.length <= limit) return name
  const dot = name.lastIndexOf(".")
  const extension = dot > 0 ? name.slice(dot) : ""
  const room = limit - extension.length - 1
  if (room <= 0) return name.slice(0, limit - 1) + "…"
  return name.slice(0, room) + "…" + extension
}
