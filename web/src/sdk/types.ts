// Value types of the agent server's HTTP interface, as the front end reads them.
//
// Only the members that the calling Parts read are spelled out; the server may send more (Part
// 2.120, "Left to the implementer"). Types whose extra members the front end passes through
// untouched (projects, configuration) carry an index signature.

// ---------------------------------------------------------------------------------------------
// Server, paths, projects

export interface HealthInfo {
  healthy: boolean
  version?: string
}

/** The server's paths (`path`). */
export interface PathInfo {
  state: string
  config: string
  worktree: string
  directory: string
  home: string
}

export interface ProjectIcon {
  color?: string
  url?: string
  override?: string
}

/** A project: `id` and `worktree` (its root directory); project events may add any member. */
export interface Project {
  id: string
  worktree: string
  name?: string
  icon?: ProjectIcon
  commands?: ProjectCommands
  vcs?: string
  time?: { created?: number; updated?: number; initialized?: number }
  [key: string]: unknown
}

export interface ProjectCommands {
  /** A shell command run when a new worktree of the project starts. */
  start?: string
  [key: string]: unknown
}

export interface VcsInfo {
  branch?: string
}

/** The server's configuration: a free-form object; the front end reads a few members. */
export interface Config {
  /** The configured model, "providerID/modelID". */
  model?: string
  permission?: Record<string, unknown>
  provider?: Record<string, unknown>
  mcp?: Record<string, unknown>
  [key: string]: unknown
}

// ---------------------------------------------------------------------------------------------
// Providers and models (Parts 2.104, 2.114, 2.164)

export interface ModelCapabilities {
  temperature?: boolean
  reasoning?: boolean
  attachment?: boolean
  toolcall?: boolean
  input?: { text?: boolean; audio?: boolean; image?: boolean; video?: boolean; pdf?: boolean }
  output?: { text?: boolean; audio?: boolean; image?: boolean; video?: boolean; pdf?: boolean }
  interleaved?: boolean | Record<string, unknown>
}

export interface Model {
  id: string
  providerID?: string
  name: string
  family?: string
  api?: { id?: string; url?: string; npm?: string }
  status?: "alpha" | "beta" | "deprecated" | "active" | (string & {})
  release_date?: string
  capabilities?: ModelCapabilities
  modalities?: { input?: string[]; output?: string[] }
  reasoning?: boolean
  cost?: { input?: number; output?: number; cache?: { read?: number; write?: number } }
  limit?: { context?: number; output?: number }
  headers?: Record<string, string>
  options?: Record<string, unknown>
  /** Variant name → variant options (the model choice reads the names). */
  variants?: Record<string, Record<string, unknown>>
}

export interface Provider {
  id: string
  name: string
  source?: "env" | "config" | "custom" | "api" | (string & {})
  env?: string[]
  key?: string
  options?: Record<string, unknown>
  models: Record<string, Model>
}

/** `provider.list`: every provider, the connected ids and the default model per provider. */
export interface ProviderList {
  all: Provider[]
  connected: string[]
  default: Record<string, string>
}

/** `config.providers`. */
export interface ConfigProviders {
  providers: Provider[]
  default: Record<string, string>
}

export interface ProviderAuthMethod {
  type: "api" | "oauth"
  label: string
}

/** `provider.oauth.authorize`'s answer. */
export interface ProviderAuthAuthorization {
  url: string
  method: "code" | "auto"
  instructions: string
}

/** The body of `auth.set`. */
export type AuthInfo =
  | { type: "api"; key: string }
  | { type: "oauth"; refresh: string; access: string; expires: number }
  | { type: "wellknown"; key: string; token: string }

// ---------------------------------------------------------------------------------------------
// Sessions, messages and parts (Parts 2.104, 2.106, 2.130, 2.131, 2.134)

export interface Session {
  id: string
  projectID?: string
  directory?: string
  parentID?: string
  title: string
  version?: string
  time: { created: number; updated: number; archived?: number; compacting?: number }
  share?: { url: string }
  summary?: { additions?: number; deletions?: number; files?: number; diffs?: FileDiff[] }
  /** Set while the session is reverted to a message. */
  revert?: { messageID: string; partID?: string; snapshot?: string; diff?: string }
  permission?: PermissionRuleset
}

export type PermissionRuleset = Array<{ permission: string; pattern: string; action: "allow" | "deny" | "ask" }>

/** A session's status: "idle", "busy", or "retry" with its attempt, next time and message. */
export type SessionStatus =
  | { type: "idle" }
  | { type: "busy" }
  | { type: "retry"; attempt: number; message: string; next: number }

export interface ModelRef {
  providerID: string
  modelID: string
}

export interface UserMessage {
  id: string
  sessionID: string
  role: "user"
  time: { created: number }
  summary?: { title?: string; body?: string; diffs?: FileDiff[] }
  agent?: string
  model?: ModelRef
  system?: string
  tools?: Record<string, boolean>
  variant?: string
}

/** An error value of an assistant message: the `message` of its `data` is the error text. */
export interface MessageError {
  name: string
  data?: { message?: unknown; [key: string]: unknown }
}

export interface AssistantMessage {
  id: string
  sessionID: string
  role: "assistant"
  time: { created: number; completed?: number }
  parentID: string
  error?: MessageError
  modelID?: string
  providerID?: string
  mode?: string
  agent?: string
  path?: { cwd: string; root: string }
  summary?: boolean
  cost?: number
  tokens?: {
    input: number
    output: number
    reasoning: number
    cache: { read: number; write: number }
  }
  finish?: string
  variant?: string
}

export type Message = UserMessage | AssistantMessage

interface PartBase {
  id: string
  sessionID: string
  messageID: string
}

export interface TextPart extends PartBase {
  type: "text"
  text: string
  synthetic?: boolean
  ignored?: boolean
  time?: { start: number; end?: number }
  metadata?: Record<string, unknown>
}

export interface ReasoningPart extends PartBase {
  type: "reasoning"
  text: string
  time?: { start: number; end?: number }
  metadata?: Record<string, unknown>
}

export interface FilePartSourceText {
  value: string
  start: number
  end: number
}

export type FilePartSource =
  | { type: "file"; path: string; text: FilePartSourceText }
  | { type: "symbol"; path: string; text: FilePartSourceText; name: string; kind: number; range: Range }
  | { type: "resource"; clientName: string; uri: string; text: FilePartSourceText }

export interface FilePart extends PartBase {
  type: "file"
  mime: string
  url: string
  filename?: string
  source?: FilePartSource
}

export interface AgentPart extends PartBase {
  type: "agent"
  name: string
  source?: { value: string; start: number; end: number }
}

export type ToolState =
  | { status: "pending"; input: Record<string, unknown>; raw?: string }
  | {
      status: "running"
      input: Record<string, unknown>
      title?: string
      metadata?: Record<string, unknown>
      time: { start: number }
    }
  | {
      status: "completed"
      input: Record<string, unknown>
      output: string
      title: string
      metadata: Record<string, unknown>
      time: { start: number; end: number; compacted?: number }
      attachments?: FilePart[]
    }
  | {
      status: "error"
      input: Record<string, unknown>
      error: string
      metadata?: Record<string, unknown>
      time: { start: number; end: number }
    }

export interface ToolPart extends PartBase {
  type: "tool"
  callID: string
  tool: string
  state: ToolState
  metadata?: Record<string, unknown>
}

export interface StepStartPart extends PartBase {
  type: "step-start"
  snapshot?: string
}

export interface StepFinishPart extends PartBase {
  type: "step-finish"
  reason: string
  snapshot?: string
  cost: number
  tokens: NonNullable<AssistantMessage["tokens"]>
}

export interface SnapshotPart extends PartBase {
  type: "snapshot"
  snapshot: string
}

export interface PatchPart extends PartBase {
  type: "patch"
  hash: string
  files: string[]
}

export interface RetryPart extends PartBase {
  type: "retry"
  attempt: number
  error: MessageError
  time: { created: number }
}

export interface CompactionPart extends PartBase {
  type: "compaction"
  auto: boolean
}

export interface SubtaskPart extends PartBase {
  type: "subtask"
  prompt: string
  description: string
  agent: string
}

export type Part =
  | TextPart
  | ReasoningPart
  | FilePart
  | AgentPart
  | ToolPart
  | StepStartPart
  | StepFinishPart
  | SnapshotPart
  | PatchPart
  | RetryPart
  | CompactionPart
  | SubtaskPart

/** A message with its parts, as `session.messages`, `session.message` and `session.prompt` answer. */
export interface MessageWithParts<M extends Message = Message> {
  info: M
  parts: Part[]
}

/** Parts sent with a prompt (request parts); the ids are the client's. */
export type TextPartInput = { id?: string; type: "text"; text: string; synthetic?: boolean; ignored?: boolean; metadata?: Record<string, unknown> }
export type FilePartInput = { id?: string; type: "file"; mime: string; url: string; filename?: string; source?: FilePartSource }
export type AgentPartInput = { id?: string; type: "agent"; name: string; source?: { value: string; start: number; end: number } }
export type SubtaskPartInput = { id?: string; type: "subtask"; prompt: string; description: string; agent: string }
export type PartInput = TextPartInput | FilePartInput | AgentPartInput | SubtaskPartInput

export interface Todo {
  id: string
  content: string
  status: "pending" | "in_progress" | "completed" | "cancelled" | (string & {})
  priority?: string
}

/** A file change: before and after texts, line counts and the change status. */
export interface FileDiff {
  file: string
  before: string | { content: string; encoding?: string; mimeType?: string }
  after: string | { content: string; encoding?: string; mimeType?: string }
  additions: number
  deletions: number
  status?: "added" | "deleted" | "modified" | (string & {})
  preloaded?: unknown
}

// ---------------------------------------------------------------------------------------------
// Permission and question requests (Parts 2.106, 2.133)

export interface ToolRef {
  messageID: string
  callID: string
}

export interface PermissionRequest {
  id: string
  sessionID: string
  permission: string
  patterns: string[]
  metadata: Record<string, unknown>
  always?: string[]
  tool?: ToolRef
}

export type PermissionResponse = "once" | "always" | "reject"

export interface QuestionOption {
  label: string
  description: string
}

export interface QuestionInfo {
  header: string
  question: string
  options: QuestionOption[]
  multiple?: boolean
  custom?: boolean
}

export interface QuestionRequest {
  id: string
  sessionID: string
  questions: QuestionInfo[]
  tool?: ToolRef
}

// ---------------------------------------------------------------------------------------------
// Terminals, worktrees, files, search

export interface Pty {
  id: string
  title: string
  command?: string
  args?: string[]
  cwd?: string
  status?: "running" | "exited" | (string & {})
  pid?: number
}

export interface Worktree {
  name?: string
  branch?: string
  directory: string
}

export interface WorktreeCreateInput {
  name?: string
  startCommand?: string
}

export interface WorktreeRemoveInput {
  directory: string
}

export interface WorktreeResetInput {
  directory: string
}

/** A `file.list` entry (tree node). */
export interface FileNode {
  name: string
  path: string
  absolute: string
  type: "file" | "directory"
  ignored: boolean
}

/** `file.read`'s answer. */
export interface FileContent {
  type: "text" | "binary"
  content: string
  encoding?: "base64"
  mimeType?: string
  diff?: string
  patch?: {
    oldFileName?: string
    newFileName?: string
    hunks: Array<{ oldStart?: number; oldLines?: number; newStart?: number; newLines?: number; lines: string[] }>
  }
}

/** A `file.status` entry: a changed file of the working tree (the sidebar counts them). */
export interface FileStatus {
  path: string
  added: number
  removed: number
  status: "added" | "deleted" | "modified"
}

export interface Range {
  start: { line: number; character: number }
  end: { line: number; character: number }
}

export interface FindMatch {
  path: { text: string }
  lines: { text: string }
  line_number: number
  absolute_offset: number
  submatches: Array<{ match: { text: string }; start: number; end: number }>
}

export interface SymbolInfo {
  name: string
  kind: number
  location: { uri: string; range: Range }
}

// ---------------------------------------------------------------------------------------------
// Tool servers, language servers, formatters, agents, commands, skills, tools

export type McpStatus =
  | { status: "connected" }
  | { status: "disabled" }
  | { status: "failed"; error: string }
  | { status: "needs_auth" }
  | { status: "needs_client_registration"; error: string }

export interface McpResource {
  name: string
  uri: string
  description?: string
  mimeType?: string
  client: string
}

export interface LspStatus {
  id: string
  name: string
  root: string
  status: "connected" | "error"
}

export interface FormatterStatus {
  name: string
  extensions: string[]
  enabled: boolean
}

export interface Agent {
  name: string
  description?: string
  mode: "subagent" | "primary" | "all"
  hidden?: boolean
  native?: boolean
  color?: string
  model?: ModelRef
  variant?: string
  prompt?: string
  options?: Record<string, unknown>
}

/** A server command (the "/" popover; prompt submission). */
export interface Command {
  name: string
  description?: string
  agent?: string
  model?: string
  source?: "command" | "mcp" | "skill" | (string & {})
  template?: string
  subtask?: boolean
  hints?: string[]
}

export interface Skill {
  name: string
  description: string
  location?: string
}

export interface ToolListItem {
  id: string
  description: string
  parameters: unknown
}

export interface TuiControlRequest {
  path: string
  body: unknown
}

// ---------------------------------------------------------------------------------------------
// Events (Parts 2.103, 2.104)

/** One event of the server: its type and properties (the event types of the event stream). */
export interface ServerEvent {
  type: string
  properties: Record<string, unknown>
}

/** One item of "/global/event": the directory it concerns (absent: the whole server) and the event. */
export interface GlobalEvent {
  directory?: string
  payload: ServerEvent
}
