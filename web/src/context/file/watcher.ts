// What a file-watcher event makes stale: the file's content when it is held, and the listing of
// the directory that gained or lost an entry (or of a changed directory) when it was listed.

export interface WatcherEvent {
  type: string
  properties?: unknown
}

export interface WatcherTargets {
  normalize(path: string): string
  /** Whether the file store has an entry for the path. */
  hasFile(path: string): boolean
  reloadFile(path: string): void
  /** Whether the path is a known directory node. */
  isDirectory(path: string): boolean
  /** Whether the directory's listing is loaded. */
  isListed(path: string): boolean
  relist(path: string): void
}

export function invalidateFromWatcher(event: WatcherEvent, targets: WatcherTargets): void {
  if (event.type !== "file.watcher.updated") return
  const properties = event.properties as { file?: unknown; event?: unknown } | undefined
  if (typeof properties?.file !== "string" || typeof properties.event !== "string") return
  const path = targets.normalize(properties.file)
  if (!path || path === ".git" || path.startsWith(".git/")) return

  if (targets.hasFile(path)) targets.reloadFile(path)

  if (properties.event === "change") {
    if (targets.isDirectory(path) && targets.isListed(path)) targets.relist(path)
    return
  }
  if (properties.event !== "add" && properties.event !== "unlink") return
  const slash = path.lastIndexOf("/")
  const parent = slash === -1 ? "" : path.slice(0, slash)
  if (parent === "" || targets.isListed(parent)) targets.relist(parent)
}
