// The persisted layout record: its shape, the defaults of every group, and the migration of
// records written by older versions.

export type DiffStyle = "split" | "unified"
export type FileTreeTab = "changes" | "all"

export interface ScrollPosition {
  x: number
  y: number
}

export interface SidebarState {
  opened: boolean
  width: number
  /** Project directory to whether its workspaces are shown. */
  workspaces: Record<string, boolean>
  workspacesDefault: boolean
  migratedToUnified?: boolean
}

export interface SessionTabs {
  all: string[]
  active?: string
}

export interface SessionView {
  /** Pane name (a tab id, "context" or "review") to its scroll position. */
  scroll: Record<string, ScrollPosition>
  reviewOpen?: string[]
  pendingMessage?: string
  pendingMessageAt?: number
}

export interface Handoff {
  dir: string
  id: string
  at: number
}

export interface LayoutRecord {
  sidebar: SidebarState | null
  terminal: { height: number; opened: boolean } | null
  review: { diffStyle: DiffStyle; panelOpened: boolean } | null
  fileTree: { opened: boolean; width: number; tab: FileTreeTab } | null
  session: { width: number } | null
  mobileSidebar: { opened: boolean } | null
  /** Session key to the tabs open in that session. */
  sessionTabs: Record<string, SessionTabs>
  /** Session key to its scroll positions and panels. */
  sessionView: Record<string, SessionView>
  handoff: { tabs?: Handoff }
  /**
   * Session key to the time it was last used on a page (written on its first use on each page),
   * so that pruning keeps the recently used keys across restarts.
   */
  lastUsed: Record<string, number>
}

export const LAYOUT_KEY = "layout"
export const LAYOUT_LEGACY_KEY = "layout.v7"

export const DEFAULT_PANEL_WIDTH = 344
export const DEFAULT_TERMINAL_HEIGHT = 280
export const DEFAULT_SESSION_WIDTH = 600
/** The file tree width of older versions, replaced by the current default. */
const OLD_FILE_TREE_WIDTH = 260

export function defaultLayout(): LayoutRecord {
  return {
    // A new record is already migrated: without the mark, the first restart after the sidebar
    // was closed would open it again.
    sidebar: { opened: true, width: DEFAULT_PANEL_WIDTH, workspaces: {}, workspacesDefault: false, migratedToUnified: true },
    terminal: { height: DEFAULT_TERMINAL_HEIGHT, opened: false },
    review: { diffStyle: "split", panelOpened: false },
    fileTree: { opened: true, width: DEFAULT_PANEL_WIDTH, tab: "changes" },
    session: { width: DEFAULT_SESSION_WIDTH },
    mobileSidebar: { opened: false },
    sessionTabs: {},
    sessionView: {},
    handoff: {},
    lastUsed: {},
  }
}

type Plain = Record<string, unknown>

export function isPlain(value: unknown): value is Plain {
  return typeof value === "object" && value !== null && !Array.isArray(value)
}

/**
 * Brings a stored record written by an older version to the current form. Anything but an object
 * passes unchanged, and so does (as the same object) a record that needs nothing.
 */
export function migrateLayout(value: unknown): unknown {
  if (!isPlain(value)) return value
  let changed = false
  const next: Plain = { ...value }

  if (isPlain(value.sidebar)) {
    const sidebar: Plain = { ...value.sidebar }
    let touched = false
    if (sidebar.opened === false && !sidebar.migratedToUnified) {
      sidebar.opened = true
      sidebar.migratedToUnified = true
      touched = true
    }
    if (typeof sidebar.workspaces === "boolean") {
      sidebar.workspacesDefault = sidebar.workspaces
      sidebar.workspaces = {}
      touched = true
    }
    if (touched) {
      next.sidebar = sidebar
      changed = true
    }
  }

  const fileTree = value.fileTree
  if (isPlain(fileTree) && fileTree.tab !== "changes" && fileTree.tab !== "all") {
    const stored = typeof fileTree.width === "number" ? fileTree.width : DEFAULT_PANEL_WIDTH
    next.fileTree = {
      ...fileTree,
      opened: true,
      width: stored === OLD_FILE_TREE_WIDTH ? DEFAULT_PANEL_WIDTH : stored,
      tab: "changes",
    }
    changed = true
  }

  const review = value.review
  if (isPlain(review) && typeof review.panelOpened !== "boolean") {
    const opened = isPlain(fileTree) ? fileTree.opened : undefined
    next.review = { ...review, panelOpened: typeof opened === "boolean" ? opened : true }
    changed = true
  }

  return changed ? next : value
}
