// The app shell's persisted record "layout.page" of the global store file: the session last
// shown per project and the sidebar's workspace order, names and expansion.

export interface PageRecord {
  /** Project directory (decoded) to the id of the session last shown in it. */
  lastSession: Record<string, string>
  /** Not used by this version; kept as stored. */
  activeProject?: string
  /** The directory of the workspace being dragged, while a drag lasts. */
  activeWorkspace?: string
  /** Project root to its ordered workspace directories. */
  workspaceOrder: Record<string, string[]>
  /** Workspace key (or directory) to the user's name for the workspace. */
  workspaceName: Record<string, string>
  /** Project id to a map from branch name to workspace name. */
  workspaceBranchName: Record<string, Record<string, string>>
  /** Workspace directory (or its key) to whether its section is expanded. */
  workspaceExpanded: Record<string, boolean>
}

export const PAGE_RECORD_KEY = "layout.page"
export const PAGE_RECORD_LEGACY_KEY = "layout.page.v1"

export function emptyPageRecord(): PageRecord {
  return { lastSession: {}, workspaceOrder: {}, workspaceName: {}, workspaceBranchName: {}, workspaceExpanded: {} }
}

const isMap = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value)

/** A stored value in the record's shape: entries of the wrong type are dropped, nothing throws. */
export function readPageRecord(value: unknown): PageRecord {
  const record = emptyPageRecord()
  if (!isMap(value)) return record
  const texts = (input: unknown) =>
    isMap(input) ? Object.fromEntries(Object.entries(input).filter(([, item]) => typeof item === "string")) : {}
  record.lastSession = texts(value.lastSession) as Record<string, string>
  record.workspaceName = texts(value.workspaceName) as Record<string, string>
  if (isMap(value.workspaceOrder)) {
    for (const [root, order] of Object.entries(value.workspaceOrder)) {
      if (Array.isArray(order)) record.workspaceOrder[root] = order.filter((item) => typeof item === "string")
    }
  }
  if (isMap(value.workspaceBranchName)) {
    for (const [project, names] of Object.entries(value.workspaceBranchName)) {
      record.workspaceBranchName[project] = texts(names) as Record<string, string>
    }
  }
  if (isMap(value.workspaceExpanded)) {
    for (const [directory, flag] of Object.entries(value.workspaceExpanded)) {
      if (typeof flag === "boolean") record.workspaceExpanded[directory] = flag
    }
  }
  if (typeof value.activeProject === "string") record.activeProject = value.activeProject
  if (typeof value.activeWorkspace === "string") record.activeWorkspace = value.activeWorkspace
  return record
}
