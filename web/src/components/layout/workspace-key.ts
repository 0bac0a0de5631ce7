// The key under which a workspace's name and expansion are stored: the directory without its
// trailing separators, so that "/r" and "/r/" share one entry, while roots keep one separator.

/** The directory's workspace key: roots keep one separator, anything else loses trailing ones. */
export function workspaceKey(directory: string): string {
  const separator = directory.includes("\\") ? "\\" : "/"
  const drive = /^([A-Za-z]:)[\\/]+$/.exec(directory)
  if (drive) return drive[1] + separator
  if (/^[\\/]+$/.test(directory)) return separator
  return directory.replace(/[\\/]+$/, "")
}
