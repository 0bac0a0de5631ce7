// The in-app folder picker's path logic: cleaning and normalising what is typed, the scope it
// applies to, walking typed segments through the server's folders, and the rows shown.

import fuzzysort from "fuzzysort"

export interface DirectoryEntry {
  name: string
  absolute: string
}

export interface DirectoryRow {
  absolute: string
  /** The texts the list matches against, one per line. */
  search: string
}

/** Only the first line, without control characters, trimmed. */
export function cleanInput(text: string): string {
  const first = text.split(/\r\n|\r|\n/, 1)[0] ?? ""
  // biome-ignore lint/suspicious/noControlCharactersInRegex: removing them is the point
  return first.replace(/[\u0000-\u001f\u007f]/g, "").trim()
}

/** Forward slashes, single separators (a leading "//" network root kept), "X:" as "X:/", no trailing slash but on roots. */
export function normalizePath(path: string): string {
  let text = path.replace(/\\/g, "/")
  const network = /^\/\/(?!\/)/.test(text)
  text = text.replace(/\/{2,}/g, "/")
  if (network) text = `/${text}`
  if (/^[A-Za-z]:$/.test(text)) text = `${text}/`
  if (isRoot(text)) return text
  return text.replace(/\/+$/, "")
}

function isRoot(path: string): boolean {
  return path === "/" || path === "//" || /^[A-Za-z]:\/$/.test(path)
}

/** The root an absolute input starts with ("//", "X:/" or "/"); none for a relative one. */
export function rootOf(input: string): string | undefined {
  const text = input.replace(/\\/g, "/")
  if (/^\/\/(?!\/)/.test(text)) return "//"
  const drive = /^([A-Za-z]):(\/|$)/.exec(text)
  if (drive) return `${drive[1]}:/`
  if (text.startsWith("/")) return "/"
  return undefined
}

export interface Scope {
  directory: string
  path: string
}

/** The directory an input is relative to, and the rest of the input. */
export function scopeOf(input: string, base: string, home: string | undefined): Scope {
  if (input === "") return { directory: base, path: "" }
  if (input === "~") return { directory: home ?? base, path: "" }
  if (input.startsWith("~/")) return { directory: home ?? base, path: input.slice(2) }
  const root = rootOf(input)
  if (root) {
    const text = input.replace(/\\/g, "/")
    const rest = root === "//" ? text.slice(2) : /^[A-Za-z]:/.test(text) ? text.slice(2) : text
    return { directory: root, path: rest.replace(/^\/+/, "") }
  }
  return { directory: base, path: input }
}

export function joinPath(directory: string, name: string): string {
  if (!name) return normalizePath(directory)
  return normalizePath(directory.endsWith("/") ? `${directory}${name}` : `${directory}/${name}`)
}

export function parentOf(directory: string): string {
  const path = normalizePath(directory)
  if (isRoot(path)) return path
  const index = path.lastIndexOf("/")
  if (index < 0) return path
  if (index === 0) return "/"
  const parent = path.slice(0, index)
  if (parent === "/") return "//"
  return /^[A-Za-z]:$/.test(parent) ? `${parent}/` : parent
}

/** The best `limit` entries for the query, or the first `limit` without one. */
export function match(entries: readonly DirectoryEntry[], query: string, limit: number): DirectoryEntry[] {
  if (!query) return entries.slice(0, limit)
  return fuzzysort.go(query, entries, { key: "name", limit }).map((result) => result.obj)
}

export interface WalkDeps {
  /** The folders inside a directory (once per dialog; failures give none). */
  dirs(directory: string): Promise<DirectoryEntry[]>
  /** The server's folder search below a directory (failures give none). */
  search(directory: string, query: string): Promise<string[]>
}

const unique = (paths: readonly string[]) => [...new Set(paths)]

/** The folders offered for a cleaned input. */
export async function candidates(input: string, base: string, home: string | undefined, deps: WalkDeps): Promise<string[]> {
  const scope = scopeOf(input, base, home)
  const tilde = input.startsWith("~")
  if (!tilde && !rootOf(input) && !input.includes("/") && !input.includes("\\") && input !== "") {
    const found = await deps.search(scope.directory, input)
    return unique(found.map((path) => (isAbsolute(path) ? normalizePath(path) : joinPath(scope.directory, path)))).slice(0, 50)
  }
  const segments = scope.path.replace(/\\/g, "/").replace(/^\/+/, "").split("/")
  const last = segments.pop() ?? ""
  let current = [normalizePath(scope.directory)]
  for (const step of segments) {
    if (step === "" || step === ".") continue
    if (step === "..") {
      current = unique(current.map(parentOf))
      continue
    }
    const next: string[] = []
    for (const directory of current) next.push(...match(await deps.dirs(directory), step, 4).map((entry) => entry.absolute))
    current = unique(next).slice(0, 12)
    if (current.length === 0) return []
  }
  const matches: DirectoryEntry[] = []
  for (const directory of current) matches.push(...match(await deps.dirs(directory), last, 50))
  const paths = unique(matches.map((entry) => entry.absolute))
  const lead = tilde ? [normalizePath(scope.directory)] : []
  if (last === "") return unique([...lead, ...paths]).slice(0, 50)
  const exact = matches.find((entry) => entry.name.toLowerCase() === last.toLowerCase())
  if (!exact) return paths.slice(0, 50)
  const inside = (await deps.dirs(exact.absolute)).slice(0, 30).map((entry) => entry.absolute)
  return unique([...lead, ...paths, ...inside]).slice(0, 50)
}

function isAbsolute(path: string): boolean {
  return rootOf(path) !== undefined
}

/** "~" for the home directory, "~/rest" below it (ignoring case); none elsewhere. */
export function tildeForm(path: string, home: string | undefined): string | undefined {
  if (!home) return undefined
  const normalHome = normalizePath(home)
  if (path.toLowerCase() === normalHome.toLowerCase()) return "~"
  const prefix = normalHome.endsWith("/") ? normalHome : `${normalHome}/`
  if (path.toLowerCase().startsWith(prefix.toLowerCase())) return `~/${path.slice(prefix.length)}`
  return undefined
}

export function lastSegmentOf(path: string): string {
  const trimmed = path.replace(/\/+$/, "")
  return trimmed.slice(trimmed.lastIndexOf("/") + 1) || path
}

/** A row for a folder: its absolute path and every text it may be typed as. */
export function rowOf(absolute: string, home: string | undefined): DirectoryRow {
  const tilde = tildeForm(absolute, home)
  const texts = [absolute, `${absolute.replace(/\/+$/, "")}/`]
  if (tilde) texts.push(tilde, `${tilde}/`)
  texts.push(lastSegmentOf(absolute))
  return { absolute, search: unique(texts).join("\n") }
}

/** What a row shows: the absolute path when an absolute path is typed, else its tilde form when it has one. */
export function displayPath(absolute: string, typed: string, home: string | undefined): string {
  if (rootOf(typed)) return absolute
  return tildeForm(absolute, home) ?? absolute
}
