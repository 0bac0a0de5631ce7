// The operations of the agent server's HTTP interface: one table that says, for each
// operation, its method, its path and where each named argument goes (path, query or body), and
// one type map that gives each operation its argument object and its answer.
//
// The client (client.ts) is built from the table alone; the type map only types it.

import type {
  Agent,
  AssistantMessage,
  AuthInfo,
  Command,
  Config,
  ConfigProviders,
  FileContent,
  FileDiff,
  FileNode,
  FileStatus,
  FindMatch,
  FormatterStatus,
  GlobalEvent,
  HealthInfo,
  LspStatus,
  McpResource,
  McpStatus,
  MessageWithParts,
  ModelRef,
  Part,
  PartInput,
  PathInfo,
  PermissionRequest,
  PermissionResponse,
  PermissionRuleset,
  Project,
  ProjectCommands,
  ProjectIcon,
  ProviderAuthAuthorization,
  ProviderAuthMethod,
  ProviderList,
  Pty,
  QuestionRequest,
  ServerEvent,
  Session,
  SessionStatus,
  Skill,
  SymbolInfo,
  Todo,
  ToolListItem,
  TuiControlRequest,
  VcsInfo,
  Worktree,
  WorktreeCreateInput,
  WorktreeRemoveInput,
  WorktreeResetInput,
  FilePartInput,
} from "./types"

export type HttpMethod = "GET" | "POST" | "PUT" | "PATCH" | "DELETE"

/** Where an operation's named arguments go. Path parameters are the `{name}`s of `path`. */
export interface OperationSpec {
  method: HttpMethod
  path: string
  /** Arguments sent as query parameters. */
  query?: readonly string[]
  /** Arguments that become the members of the JSON body object. */
  body?: readonly string[]
  /** The argument whose value is the entire JSON body. */
  wholeBody?: string
  /** A server-sent event stream rather than one answer. */
  stream?: true
}

const D = ["directory"] as const

/** The 98 operations, by their dotted client name (group, optional subgroup, name). */
export const operations = {
  // global (with global.config)
  "global.config.get": { method: "GET", path: "/global/config" },
  "global.config.update": { method: "PATCH", path: "/global/config", wholeBody: "config" },
  "global.health": { method: "GET", path: "/global/health" },
  "global.event": { method: "GET", path: "/global/event", stream: true },
  "global.dispose": { method: "POST", path: "/global/dispose" },
  // auth
  "auth.remove": { method: "DELETE", path: "/auth/{providerID}" },
  "auth.set": { method: "PUT", path: "/auth/{providerID}", wholeBody: "auth" },
  // project
  "project.list": { method: "GET", path: "/project", query: D },
  "project.current": { method: "GET", path: "/project/current", query: D },
  "project.update": { method: "PATCH", path: "/project/{projectID}", query: D, body: ["name", "icon", "commands"] },
  // pty
  "pty.list": { method: "GET", path: "/pty", query: D },
  "pty.create": { method: "POST", path: "/pty", query: D, body: ["command", "args", "cwd", "title", "env"] },
  "pty.remove": { method: "DELETE", path: "/pty/{ptyID}", query: D },
  "pty.get": { method: "GET", path: "/pty/{ptyID}", query: D },
  "pty.update": { method: "PUT", path: "/pty/{ptyID}", query: D, body: ["title", "size"] },
  "pty.connect": { method: "GET", path: "/pty/{ptyID}/connect", query: D },
  // config
  "config.get": { method: "GET", path: "/config", query: D },
  "config.update": { method: "PATCH", path: "/config", query: D, wholeBody: "config" },
  "config.providers": { method: "GET", path: "/config/providers", query: D },
  // tool
  "tool.ids": { method: "GET", path: "/experimental/tool/ids", query: D },
  "tool.list": { method: "GET", path: "/experimental/tool", query: ["directory", "provider", "model"] },
  // worktree
  "worktree.remove": { method: "DELETE", path: "/experimental/worktree", query: D, wholeBody: "worktreeRemoveInput" },
  "worktree.list": { method: "GET", path: "/experimental/worktree", query: D },
  "worktree.create": { method: "POST", path: "/experimental/worktree", query: D, wholeBody: "worktreeCreateInput" },
  "worktree.reset": { method: "POST", path: "/experimental/worktree/reset", query: D, wholeBody: "worktreeResetInput" },
  // experimental.resource
  "experimental.resource.list": { method: "GET", path: "/experimental/resource", query: D },
  // session
  "session.list": { method: "GET", path: "/session", query: ["directory", "roots", "start", "search", "limit"] },
  "session.create": { method: "POST", path: "/session", query: D, body: ["parentID", "title", "permission"] },
  "session.status": { method: "GET", path: "/session/status", query: D },
  "session.delete": { method: "DELETE", path: "/session/{sessionID}", query: D },
  "session.get": { method: "GET", path: "/session/{sessionID}", query: D },
  "session.update": { method: "PATCH", path: "/session/{sessionID}", query: D, body: ["title", "time"] },
  "session.children": { method: "GET", path: "/session/{sessionID}/children", query: D },
  "session.todo": { method: "GET", path: "/session/{sessionID}/todo", query: D },
  "session.init": { method: "POST", path: "/session/{sessionID}/init", query: D, body: ["modelID", "providerID", "messageID"] },
  "session.fork": { method: "POST", path: "/session/{sessionID}/fork", query: D, body: ["messageID"] },
  "session.abort": { method: "POST", path: "/session/{sessionID}/abort", query: D },
  "session.unshare": { method: "DELETE", path: "/session/{sessionID}/share", query: D },
  "session.share": { method: "POST", path: "/session/{sessionID}/share", query: D },
  "session.diff": { method: "GET", path: "/session/{sessionID}/diff", query: ["directory", "messageID"] },
  "session.summarize": { method: "POST", path: "/session/{sessionID}/summarize", query: D, body: ["providerID", "modelID", "auto"] },
  "session.messages": { method: "GET", path: "/session/{sessionID}/message", query: ["directory", "limit"] },
  "session.prompt": {
    method: "POST",
    path: "/session/{sessionID}/message",
    query: D,
    body: ["messageID", "model", "agent", "noReply", "tools", "system", "variant", "parts"],
  },
  "session.message": { method: "GET", path: "/session/{sessionID}/message/{messageID}", query: D },
  "session.promptAsync": {
    method: "POST",
    path: "/session/{sessionID}/prompt_async",
    query: D,
    body: ["messageID", "model", "agent", "noReply", "tools", "system", "variant", "parts"],
  },
  "session.command": {
    method: "POST",
    path: "/session/{sessionID}/command",
    query: D,
    body: ["messageID", "agent", "model", "arguments", "command", "variant", "parts"],
  },
  "session.shell": { method: "POST", path: "/session/{sessionID}/shell", query: D, body: ["agent", "model", "command"] },
  "session.revert": { method: "POST", path: "/session/{sessionID}/revert", query: D, body: ["messageID", "partID"] },
  "session.unrevert": { method: "POST", path: "/session/{sessionID}/unrevert", query: D },
  // part
  "part.delete": { method: "DELETE", path: "/session/{sessionID}/message/{messageID}/part/{partID}", query: D },
  "part.update": {
    method: "PATCH",
    path: "/session/{sessionID}/message/{messageID}/part/{partID}",
    query: D,
    wholeBody: "part",
  },
  // permission
  "permission.respond": {
    method: "POST",
    path: "/session/{sessionID}/permissions/{permissionID}",
    query: D,
    body: ["response"],
  },
  "permission.reply": { method: "POST", path: "/permission/{requestID}/reply", query: D, body: ["reply", "message"] },
  "permission.list": { method: "GET", path: "/permission", query: D },
  // question
  "question.list": { method: "GET", path: "/question", query: D },
  "question.reply": { method: "POST", path: "/question/{requestID}/reply", query: D, body: ["answers"] },
  "question.reject": { method: "POST", path: "/question/{requestID}/reject", query: D },
  // provider (with provider.oauth)
  "provider.oauth.authorize": { method: "POST", path: "/provider/{providerID}/oauth/authorize", query: D, body: ["method"] },
  "provider.oauth.callback": {
    method: "POST",
    path: "/provider/{providerID}/oauth/callback",
    query: D,
    body: ["method", "code"],
  },
  "provider.list": { method: "GET", path: "/provider", query: D },
  "provider.auth": { method: "GET", path: "/provider/auth", query: D },
  // find
  "find.text": { method: "GET", path: "/find", query: ["directory", "pattern"] },
  "find.files": { method: "GET", path: "/find/file", query: ["directory", "query", "dirs", "type", "limit"] },
  "find.symbols": { method: "GET", path: "/find/symbol", query: ["directory", "query"] },
  // file
  "file.list": { method: "GET", path: "/file", query: ["directory", "path"] },
  "file.read": { method: "GET", path: "/file/content", query: ["directory", "path"] },
  "file.status": { method: "GET", path: "/file/status", query: D },
  // mcp (with mcp.auth)
  "mcp.auth.remove": { method: "DELETE", path: "/mcp/{name}/auth", query: D },
  "mcp.auth.start": { method: "POST", path: "/mcp/{name}/auth", query: D },
  "mcp.auth.callback": { method: "POST", path: "/mcp/{name}/auth/callback", query: D, body: ["code"] },
  "mcp.auth.authenticate": { method: "POST", path: "/mcp/{name}/auth/authenticate", query: D },
  "mcp.status": { method: "GET", path: "/mcp", query: D },
  "mcp.add": { method: "POST", path: "/mcp", query: D, body: ["name", "config"] },
  "mcp.connect": { method: "POST", path: "/mcp/{name}/connect", query: D },
  "mcp.disconnect": { method: "POST", path: "/mcp/{name}/disconnect", query: D },
  // tui (with tui.control)
  "tui.control.next": { method: "GET", path: "/tui/control/next", query: D },
  "tui.control.response": { method: "POST", path: "/tui/control/response", query: D, wholeBody: "body" },
  "tui.appendPrompt": { method: "POST", path: "/tui/append-prompt", query: D, body: ["text"] },
  "tui.openHelp": { method: "POST", path: "/tui/open-help", query: D },
  "tui.openSessions": { method: "POST", path: "/tui/open-sessions", query: D },
  "tui.openThemes": { method: "POST", path: "/tui/open-themes", query: D },
  "tui.openModels": { method: "POST", path: "/tui/open-models", query: D },
  "tui.submitPrompt": { method: "POST", path: "/tui/submit-prompt", query: D },
  "tui.clearPrompt": { method: "POST", path: "/tui/clear-prompt", query: D },
  "tui.executeCommand": { method: "POST", path: "/tui/execute-command", query: D, body: ["command"] },
  "tui.showToast": { method: "POST", path: "/tui/show-toast", query: D, body: ["title", "message", "variant", "duration"] },
  "tui.publish": { method: "POST", path: "/tui/publish", query: D, wholeBody: "body" },
  "tui.selectSession": { method: "POST", path: "/tui/select-session", query: D, body: ["sessionID"] },
  // instance, path, vcs, command, app, lsp, formatter, event
  "instance.dispose": { method: "POST", path: "/instance/dispose", query: D },
  "path.get": { method: "GET", path: "/path", query: D },
  "vcs.get": { method: "GET", path: "/vcs", query: D },
  "command.list": { method: "GET", path: "/command", query: D },
  "app.log": { method: "POST", path: "/log", query: D, body: ["service", "level", "message", "extra"] },
  "app.agents": { method: "GET", path: "/agent", query: D },
  "app.skills": { method: "GET", path: "/skill", query: D },
  "lsp.status": { method: "GET", path: "/lsp", query: D },
  "formatter.status": { method: "GET", path: "/formatter", query: D },
  "event.subscribe": { method: "GET", path: "/event", query: D, stream: true },
} as const satisfies Record<string, OperationSpec>

// ---------------------------------------------------------------------------------------------
// Argument and answer types

/** The query parameter `directory`: the absolute path of the project directory concerned. */
type Dir = { directory?: string }

type PromptBody = {
  messageID?: string
  model?: ModelRef
  agent?: string
  noReply?: boolean
  tools?: Record<string, boolean>
  system?: string
  variant?: string
  parts: PartInput[]
}

/** Per operation: `args` (its one argument object, parameters by name) and `data` (its answer). */
export interface OperationTypes {
  "global.config.get": { args: {}; data: Config }
  "global.config.update": { args: { config: Config }; data: Config }
  "global.health": { args: {}; data: HealthInfo }
  "global.event": { args: {}; data: GlobalEvent }
  "global.dispose": { args: {}; data: boolean }
  "auth.remove": { args: { providerID: string }; data: boolean }
  "auth.set": { args: { providerID: string; auth: AuthInfo }; data: boolean }
  "project.list": { args: Dir; data: Project[] }
  "project.current": { args: Dir; data: Project }
  "project.update": {
    args: Dir & { projectID: string; name?: string; icon?: ProjectIcon; commands?: ProjectCommands }
    data: Project
  }
  "pty.list": { args: Dir; data: Pty[] }
  "pty.create": {
    args: Dir & { command?: string; args?: string[]; cwd?: string; title?: string; env?: Record<string, string> }
    data: Pty
  }
  "pty.remove": { args: Dir & { ptyID: string }; data: boolean }
  "pty.get": { args: Dir & { ptyID: string }; data: Pty }
  "pty.update": { args: Dir & { ptyID: string; title?: string; size?: { rows: number; cols: number } }; data: Pty }
  "pty.connect": { args: Dir & { ptyID: string }; data: boolean }
  "config.get": { args: Dir; data: Config }
  "config.update": { args: Dir & { config: Config }; data: Config }
  "config.providers": { args: Dir; data: ConfigProviders }
  "tool.ids": { args: Dir; data: string[] }
  "tool.list": { args: Dir & { provider: string; model: string }; data: ToolListItem[] }
  "worktree.remove": { args: Dir & { worktreeRemoveInput?: WorktreeRemoveInput }; data: boolean }
  "worktree.list": { args: Dir; data: string[] }
  "worktree.create": { args: Dir & { worktreeCreateInput?: WorktreeCreateInput }; data: Worktree }
  "worktree.reset": { args: Dir & { worktreeResetInput?: WorktreeResetInput }; data: boolean }
  "experimental.resource.list": { args: Dir; data: Record<string, McpResource> }
  "session.list": {
    args: Dir & { roots?: boolean; start?: number; search?: string; limit?: number }
    data: Session[]
  }
  "session.create": {
    args: Dir & { parentID?: string; title?: string; permission?: PermissionRuleset }
    data: Session
  }
  "session.status": { args: Dir; data: Record<string, SessionStatus> }
  "session.delete": { args: Dir & { sessionID: string }; data: boolean }
  "session.get": { args: Dir & { sessionID: string }; data: Session }
  "session.update": {
    args: Dir & { sessionID: string; title?: string; time?: { archived?: number } }
    data: Session
  }
  "session.children": { args: Dir & { sessionID: string }; data: Session[] }
  "session.todo": { args: Dir & { sessionID: string }; data: Todo[] }
  "session.init": {
    args: Dir & { sessionID: string; modelID?: string; providerID?: string; messageID?: string }
    data: boolean
  }
  "session.fork": { args: Dir & { sessionID: string; messageID?: string }; data: Session }
  "session.abort": { args: Dir & { sessionID: string }; data: boolean }
  "session.unshare": { args: Dir & { sessionID: string }; data: Session }
  "session.share": { args: Dir & { sessionID: string }; data: Session }
  "session.diff": { args: Dir & { sessionID: string; messageID?: string }; data: FileDiff[] }
  "session.summarize": {
    args: Dir & { sessionID: string; providerID?: string; modelID?: string; auto?: boolean }
    data: boolean
  }
  "session.messages": { args: Dir & { sessionID: string; limit?: number }; data: MessageWithParts[] }
  "session.prompt": { args: Dir & { sessionID: string } & PromptBody; data: MessageWithParts<AssistantMessage> }
  "session.message": { args: Dir & { sessionID: string; messageID: string }; data: MessageWithParts }
  "session.promptAsync": { args: Dir & { sessionID: string } & PromptBody; data: Record<string, never> }
  "session.command": {
    args: Dir & {
      sessionID: string
      messageID?: string
      agent?: string
      /** The provider id, "/" and the model id as one text. */
      model?: string
      arguments: string
      command: string
      variant?: string
      parts?: FilePartInput[]
    }
    data: MessageWithParts<AssistantMessage>
  }
  "session.shell": {
    args: Dir & { sessionID: string; agent: string; model?: ModelRef; command: string }
    data: AssistantMessage
  }
  "session.revert": { args: Dir & { sessionID: string; messageID: string; partID?: string }; data: Session }
  "session.unrevert": { args: Dir & { sessionID: string }; data: Session }
  "part.delete": { args: Dir & { sessionID: string; messageID: string; partID: string }; data: boolean }
  "part.update": { args: Dir & { sessionID: string; messageID: string; partID: string; part: Part }; data: Part }
  "permission.respond": {
    args: Dir & { sessionID: string; permissionID: string; response: PermissionResponse }
    data: boolean
  }
  "permission.reply": {
    args: Dir & { requestID: string; reply: PermissionResponse; message?: string }
    data: boolean
  }
  "permission.list": { args: Dir; data: PermissionRequest[] }
  "question.list": { args: Dir; data: QuestionRequest[] }
  "question.reply": { args: Dir & { requestID: string; answers: string[][] }; data: boolean }
  "question.reject": { args: Dir & { requestID: string }; data: boolean }
  "provider.oauth.authorize": {
    args: Dir & { providerID: string; method: number }
    data: ProviderAuthAuthorization
  }
  "provider.oauth.callback": { args: Dir & { providerID: string; method: number; code?: string }; data: boolean }
  "provider.list": { args: Dir; data: ProviderList }
  "provider.auth": { args: Dir; data: Record<string, ProviderAuthMethod[]> }
  "find.text": { args: Dir & { pattern: string }; data: FindMatch[] }
  "find.files": {
    args: Dir & { query: string; dirs?: "true" | "false"; type?: "file" | "directory"; limit?: number }
    data: string[]
  }
  "find.symbols": { args: Dir & { query: string }; data: SymbolInfo[] }
  "file.list": { args: Dir & { path: string }; data: FileNode[] }
  "file.read": { args: Dir & { path: string }; data: FileContent }
  "file.status": { args: Dir; data: FileStatus[] }
  "mcp.auth.remove": { args: Dir & { name: string }; data: { success: true } }
  "mcp.auth.start": { args: Dir & { name: string }; data: { authorizationUrl: string } }
  "mcp.auth.callback": { args: Dir & { name: string; code: string }; data: McpStatus }
  "mcp.auth.authenticate": { args: Dir & { name: string }; data: McpStatus }
  "mcp.status": { args: Dir; data: Record<string, McpStatus> }
  "mcp.add": { args: Dir & { name: string; config: Record<string, unknown> }; data: Record<string, McpStatus> }
  "mcp.connect": { args: Dir & { name: string }; data: boolean }
  "mcp.disconnect": { args: Dir & { name: string }; data: boolean }
  "tui.control.next": { args: Dir; data: TuiControlRequest }
  "tui.control.response": { args: Dir & { body?: unknown }; data: boolean }
  "tui.appendPrompt": { args: Dir & { text: string }; data: boolean }
  "tui.openHelp": { args: Dir; data: boolean }
  "tui.openSessions": { args: Dir; data: boolean }
  "tui.openThemes": { args: Dir; data: boolean }
  "tui.openModels": { args: Dir; data: boolean }
  "tui.submitPrompt": { args: Dir; data: boolean }
  "tui.clearPrompt": { args: Dir; data: boolean }
  "tui.executeCommand": { args: Dir & { command: string }; data: boolean }
  "tui.showToast": {
    args: Dir & { title?: string; message: string; variant: "info" | "success" | "warning" | "error"; duration?: number }
    data: boolean
  }
  "tui.publish": { args: Dir & { body: ServerEvent }; data: boolean }
  "tui.selectSession": { args: Dir & { sessionID: string }; data: boolean }
  "instance.dispose": { args: Dir; data: boolean }
  "path.get": { args: Dir; data: PathInfo }
  "vcs.get": { args: Dir; data: VcsInfo }
  "command.list": { args: Dir; data: Command[] }
  "app.log": {
    args: Dir & {
      service: string
      level: "debug" | "info" | "error" | "warn"
      message: string
      extra?: Record<string, unknown>
    }
    data: boolean
  }
  "app.agents": { args: Dir; data: Agent[] }
  "app.skills": { args: Dir; data: Skill[] }
  "lsp.status": { args: Dir; data: LspStatus[] }
  "formatter.status": { args: Dir; data: FormatterStatus[] }
  "event.subscribe": { args: Dir; data: ServerEvent }
}

export type OperationName = keyof typeof operations

// Both directions: the table and the type map name the same operations.
type _SameNames = [OperationName] extends [keyof OperationTypes]
  ? [keyof OperationTypes] extends [OperationName]
    ? true
    : never
  : never
const _sameNames: _SameNames = true
void _sameNames
