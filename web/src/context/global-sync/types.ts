// The shapes of the front end's copy of the server state: one `GlobalStore` per server and one
// `DirectoryStore` per project directory in use. Kept apart from the code that fills them so that
// every reader can import them without pulling the contexts in.

import type {
  Agent,
  Command,
  Config,
  FileDiff,
  LspStatus,
  McpStatus,
  Message,
  Part,
  PathInfo,
  PermissionRequest,
  Project,
  ProjectCommands,
  ProjectIcon,
  ProviderAuthMethod,
  ProviderList,
  QuestionRequest,
  Session,
  SessionStatus,
  Todo,
  VcsInfo,
} from "../../sdk"

export type BootstrapStatus = "loading" | "partial" | "complete"

/** What an event changed, so that an older answer in flight does not undo it: by session or message id. */
export type EventTarget = "session" | "session_status" | "message"

/** A configuration change in flight: "pending" while it is sent, "complete" just after. */
export type ReloadState = "pending" | "complete"

export interface GlobalStore {
  /** The global bootstrap has ended (also after a failure). */
  ready: boolean
  path: PathInfo
  /** Every project the server knows, by id, minus hidden test projects. */
  project: Project[]
  provider: ProviderList
  provider_auth: Record<string, ProviderAuthMethod[]>
  config: Config
  reload?: ReloadState
}

/** Local metadata of a project directory, kept on this machine only. */
export interface ProjectMeta {
  name?: string
  icon?: ProjectIcon
  commands?: ProjectCommands
}

export interface DirectoryStore {
  /** The id of the directory's project. */
  project: string
  projectMeta?: ProjectMeta
  icon?: string
  provider: ProviderList
  config: Config
  path: PathInfo
  status: BootstrapStatus
  agent: Agent[]
  command: Command[]
  /** The sessions kept, by id (see `trimSessions`). */
  session: Session[]
  /** The estimated number of root sessions. */
  sessionTotal: number
  session_status: Record<string, SessionStatus>
  session_diff: Record<string, FileDiff[]>
  todo: Record<string, Todo[]>
  permission: Record<string, PermissionRequest[]>
  question: Record<string, QuestionRequest[]>
  mcp: Record<string, McpStatus>
  lsp: LspStatus[]
  vcs?: VcsInfo
  /** How many root sessions to keep. */
  limit: number
  /** Session id to its messages, by id. */
  message: Record<string, Message[]>
  /** Message id to its parts, by id. */
  part: Record<string, Part[]>
}

export function emptyPath(): PathInfo {
  return { state: "", config: "", worktree: "", directory: "", home: "" }
}

export function emptyProviderList(): ProviderList {
  return { all: [], connected: [], default: {} }
}

export const DEFAULT_SESSION_LIMIT = 5

export function initialDirectoryStore(): DirectoryStore {
  return {
    project: "",
    projectMeta: undefined,
    icon: undefined,
    provider: emptyProviderList(),
    config: {},
    path: emptyPath(),
    status: "loading",
    agent: [],
    command: [],
    session: [],
    sessionTotal: 0,
    session_status: {},
    session_diff: {},
    todo: {},
    permission: {},
    question: {},
    mcp: {},
    lsp: [],
    vcs: undefined,
    limit: DEFAULT_SESSION_LIMIT,
    message: {},
    part: {},
  }
}

export function initialGlobalStore(): GlobalStore {
  return {
    ready: false,
    path: emptyPath(),
    project: [],
    provider: emptyProviderList(),
    provider_auth: {},
    config: {},
    reload: undefined,
  }
}
