// Pure text helpers of the tool renderers.

import { asFields, asList, asNumber, asText, type Fields } from "./values"

/** An error text split for the error card: a short reason as the title, the rest as the message. */
export interface ToolErrorText {
  title?: string
  message: string
}

const TITLE_LIMIT = 30

/**
 * Removes the first "Error: ", then splits at ": ". A first piece that is non-empty and shorter
 * than 30 characters becomes the title and the other pieces, joined again, the message; else the
 * whole text is the message.
 */
export function splitToolError(error: string): ToolErrorText {
  const text = error.replace("Error: ", "")
  const [first = "", ...rest] = text.split(": ")
  if (first && first.length < TITLE_LIMIT) return { title: first, message: rest.join(": ") }
  return { message: text }
}

// Colour, cursor and mode sequences (CSI), operating-system commands (OSC) and two-character escapes.
const ANSI = /\u001b\[[0-?]*[ -/]*[@-~]|\u001b\][^\u0007\u001b]*(?:\u0007|\u001b\\)|\u001b[@-Z\\-_]/g

export function stripAnsi(text: string): string {
  return text.replace(ANSI, "")
}

/**
 * A fence longer than any backtick run in `body` (at least three), so nothing inside can end
 * the block and let the rest render as live Markdown.
 */
export function fenceFor(body: string): string {
  let longest = 0
  for (const run of body.match(/`+/g) ?? []) longest = Math.max(longest, run.length)
  return "`".repeat(Math.max(3, longest + 1))
}

/** `body` as a fenced code block that shows it literally. */
export function fenced(body: string, info = ""): string {
  const fence = fenceFor(body)
  return `${fence}${info}\n${body}\n${fence}`
}

/**
 * The bash body: "$ command", then, when there is output, a blank line and the output without
 * ANSI sequences, fenced with info string "command". Input wins over metadata for the command
 * and the part's output over the metadata's.
 */
export function bashBody(input: Fields, metadata: Fields, output: string | undefined): string {
  const command = asText(input.command) ?? asText(metadata.command) ?? ""
  const shown = output || asText(metadata.output) || ""
  const body = shown ? `$ ${command}\n\n${stripAnsi(shown)}` : `$ ${command}`
  return fenced(body, "command")
}

/** The read row's labels: "offset=" and "limit=", each only when non-zero. */
export function readArgs(input: Fields): string[] {
  const args: string[] = []
  const offset = asNumber(input.offset)
  const limit = asNumber(input.limit)
  if (offset) args.push(`offset=${offset}`)
  if (limit) args.push(`limit=${limit}`)
  return args
}

/** The string entries of the metadata's `loaded` list. */
export function loadedFiles(metadata: Fields): string[] {
  return asList(metadata.loaded).filter((entry): entry is string => typeof entry === "string")
}

/** `name=value` labels for the given fields that are non-empty strings. */
export function namedArgs(input: Fields, names: readonly string[]): string[] {
  return names.flatMap((name) => {
    const value = asText(input[name])
    return value ? [`${name}=${value}`] : []
  })
}

export interface TodoItem {
  content: string
  completed: boolean
}

/** The metadata's `todos` when it is a list, else the input's, else none. */
export function todoItems(input: Fields, metadata: Fields): TodoItem[] {
  const list = Array.isArray(metadata.todos) ? metadata.todos : Array.isArray(input.todos) ? input.todos : []
  return list.map((entry) => {
    const item = asFields(entry)
    return { content: asText(item.content) ?? "", completed: item.status === "completed" }
  })
}

/** "done/total", or "" for no to-dos. */
export function todoProgress(items: readonly TodoItem[]): string {
  if (items.length === 0) return ""
  return `${items.filter((item) => item.completed).length}/${items.length}`
}

export type PatchAction = "add" | "delete" | "move" | "update"

export interface PatchFile {
  type: PatchAction
  relativePath: string
  filePath: string
  before: string
  after: string
  additions: number
  deletions: number
}

const PATCH_ACTIONS = new Set<string>(["add", "delete", "move", "update"])

/** The metadata's `files` list, each entry with every field present. */
export function patchFiles(metadata: Fields): PatchFile[] {
  return asList(metadata.files).map((entry) => {
    const file = asFields(entry)
    const type = asText(file.type) ?? "update"
    const filePath = asText(file.filePath) ?? ""
    return {
      type: (PATCH_ACTIONS.has(type) ? type : "update") as PatchAction,
      relativePath: asText(file.relativePath) ?? filePath,
      filePath,
      before: asText(file.before) ?? "",
      after: asText(file.after) ?? "",
      additions: asNumber(file.additions) ?? 0,
      deletions: asNumber(file.deletions) ?? 0,
    }
  })
}

export const PATCH_ACTION_KEY: Record<PatchAction, string> = {
  delete: "ui.patch.action.deleted",
  add: "ui.patch.action.created",
  move: "ui.patch.action.moved",
  update: "ui.patch.action.patched",
}

/** The edit body's two versions: the file diff's, else the input's strings. */
export function editVersions(input: Fields, metadata: Fields) {
  const diff = asFields(metadata.filediff)
  const path = asText(diff.path) ?? asText(input.filePath)
  if (!path) return undefined
  const name = asText(diff.file) ?? asText(input.filePath) ?? path
  return {
    name,
    before: asText(diff.before) ?? asText(input.oldString) ?? "",
    after: asText(diff.after) ?? asText(input.newString) ?? "",
  }
}

/** The answers of a question call: one entry per question with its chosen labels. */
export function questionAnswers(input: Fields, metadata: Fields): Array<{ question: string; answers: string[] }> | undefined {
  if (!Array.isArray(metadata.answers)) return undefined
  const answers = metadata.answers
  return asList(input.questions).map((entry, index) => ({
    question: asText(asFields(entry).question) ?? "",
    answers: asList(answers[index]).filter((label): label is string => typeof label === "string"),
  }))
}
