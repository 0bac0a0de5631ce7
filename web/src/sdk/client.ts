// `FerncastClient`: the typed HTTP client of the agent server (Parts 2.120 and 2.103).
//
// The client is built from the operation table (operations.ts): one property per resource group,
// one function per operation. Each function takes one argument object holding the operation's
// parameters by name, plus optional per-call options, and sends the request through the fetch
// that the caller supplied (in the application: Platform's `fetch`, which goes through the shell
// and adds the Basic credentials of a server that the shell started).

import { operations, type OperationName, type OperationSpec, type OperationTypes } from "./operations"
import { readEventStream, type StreamOptions, type StreamResult } from "./sse"

/** The fetch the client sends its requests through. `typeof fetch` fits. */
export type FetchLike = (input: string, init?: RequestInit) => Promise<Response>

export const DIRECTORY_HEADER = "x-ferncast-directory"

export interface ClientOptions<T extends boolean = false> {
  /** The server address; a trailing "/" is removed. */
  baseUrl: string
  /** The fetch to send requests through (default: the global fetch at call time). */
  fetch?: FetchLike
  /** A client for one project directory sends it in "x-ferncast-directory" on every request. */
  directory?: string
  /** Reject on any failure with the error value, instead of resolving to {error}. */
  throwOnError?: T
  /** Abort signal for every request of the client (a per-call signal takes its place). */
  signal?: AbortSignal
  /** Headers added to every request. */
  headers?: HeadersInit
}

/** Options every operation takes next to its parameters. */
export interface CallOptions<T extends boolean = boolean> {
  throwOnError?: T
  signal?: AbortSignal
  headers?: HeadersInit
}

/**
 * The error value of a failed request: the parsed JSON body, the body's text, or the thrown error.
 * Never undefined, so that `error === undefined` tells a success.
 */
export type ApiError = {} | null

export type SuccessResult<D> = { data: D; error: undefined; response: Response }
export type FailureResult = { data: undefined; error: ApiError; response: Response | undefined }
/** A call's answer: with `throwOnError` only the success form (failures reject). */
export type Result<D, T extends boolean> = T extends true
  ? { data: D; response: Response }
  : SuccessResult<D> | FailureResult

type Args<K extends OperationName> = OperationTypes[K]["args"]
type Data<K extends OperationName> = OperationTypes[K]["data"]
type ArgList<A> = {} extends A ? [args?: A] : [args: A]

export type OperationFunction<K extends OperationName, T extends boolean> = (typeof operations)[K] extends {
  stream: true
}
  ? (...args: ArgList<Args<K> & Omit<StreamOptions<Data<K>>, "sleep">>) => Promise<StreamResult<Data<K>>>
  : <C extends boolean = T>(...args: ArgList<Args<K> & CallOptions<C>>) => Promise<Result<Data<K>, C>>

type Head<K extends string> = K extends `${infer H}.${string}` ? H : K
type Tail<K extends string, H extends string> = K extends `${H}.${infer R}` ? R : never
type Tree<Names extends string, Prefix extends string, T extends boolean> = {
  [H in Head<Names>]: H extends Names
    ? `${Prefix}${H}` extends infer N extends OperationName
      ? OperationFunction<N, T>
      : never
    : Tree<Tail<Names, H>, `${Prefix}${H}.`, T>
}

/** The client: `client.session.prompt({...})`, `client.global.config.get()`, ... */
export type FerncastClient<T extends boolean = false> = Tree<OperationName, "", T>

// ---------------------------------------------------------------------------------------------
// Request encoding

/** The directory as the header carries it: unchanged when all ASCII, else percent-encoded. */
export function encodeDirectoryHeader(directory: string): string {
  return /^[\x00-\x7f]*$/.test(directory) ? directory : encodeURIComponent(directory)
}

function primitive(value: unknown): string {
  if (value instanceof Date) return value.toISOString()
  return String(value)
}

function queryPairs(name: string, value: unknown, out: string[]): void {
  if (value === null || value === undefined) return
  if (Array.isArray(value)) {
    for (const item of value) queryPairs(name, item, out)
    return
  }
  if (typeof value === "object" && !(value instanceof Date)) {
    for (const [member, inner] of Object.entries(value)) queryPairs(`${name}[${member}]`, inner, out)
    return
  }
  out.push(`${name}=${encodeURIComponent(primitive(value))}`)
}

/**
 * The query text (without "?"): a primitive as one pair, a list as one pair per element, an object
 * as one pair per member named `name[member]`; null and absent values are left out.
 */
export function serializeQuery(params: Record<string, unknown>): string {
  const out: string[] = []
  for (const [name, value] of Object.entries(params)) queryPairs(name, value, out)
  return out.join("&")
}

/** The path with each `{name}` replaced by its value, percent-encoded as a URI component. */
export function buildPath(template: string, args: Record<string, unknown>): string {
  return template.replace(/\{([^}]+)\}/g, (_, name: string) => {
    const value = args[name]
    if (value === undefined || value === null) throw new Error(`Missing path parameter "${name}"`)
    return encodeURIComponent(primitive(value))
  })
}

/** The names of an operation's path parameters, in path order. */
export function pathParams(template: string): string[] {
  return [...template.matchAll(/\{([^}]+)\}/g)].map((match) => match[1]!)
}

/** JSON text of a body; integers too large for a double (bigint) go as decimal text. */
export function serializeBody(body: unknown): string {
  return JSON.stringify(body, (_key, value: unknown) => (typeof value === "bigint" ? value.toString() : value))
}

export interface BuiltRequest {
  url: string
  init: RequestInit & { method: string; headers: Headers }
}

/** The wire form of one call: URL, method, headers and body. */
export function buildRequest(
  spec: OperationSpec,
  args: Record<string, unknown>,
  client: Pick<ClientOptions<boolean>, "baseUrl" | "directory" | "headers">,
  call: Pick<CallOptions, "headers"> = {},
): BuiltRequest {
  const base = client.baseUrl.replace(/\/+$/, "")
  let url = base + buildPath(spec.path, args)

  const query: Record<string, unknown> = {}
  for (const name of spec.query ?? []) query[name] = args[name]
  const search = serializeQuery(query)
  if (search) url += `?${search}`

  let body: unknown
  if (spec.wholeBody !== undefined) {
    body = args[spec.wholeBody]
  } else if (spec.body) {
    const members: Record<string, unknown> = {}
    for (const name of spec.body) if (args[name] !== undefined) members[name] = args[name]
    if (Object.keys(members).length > 0) body = members
  }

  const headers = new Headers(client.headers)
  if (client.directory !== undefined) headers.set(DIRECTORY_HEADER, encodeDirectoryHeader(client.directory))
  new Headers(call.headers).forEach((value, name) => headers.set(name, value))

  const init: BuiltRequest["init"] = { method: spec.method, headers }
  if (body !== undefined) {
    headers.set("Content-Type", "application/json")
    init.body = serializeBody(body)
  } else {
    headers.delete("Content-Type")
  }
  return { url, init }
}

// ---------------------------------------------------------------------------------------------
// Response decoding

type BodyKind = "json" | "text" | "bytes" | "formData" | "auto"

function bodyKind(contentType: string | null): BodyKind {
  const type = (contentType ?? "").split(";")[0]!.trim().toLowerCase()
  if (type === "") return "auto"
  if (type === "application/json" || type.endsWith("+json")) return "json"
  if (type.startsWith("text/")) return "text"
  if (type === "multipart/form-data") return "formData"
  if (/^(application|audio|image|video)\//.test(type)) return "bytes"
  return "text"
}

/**
 * The data of a successful response: status 204 gives {}; otherwise by its content type: JSON (an
 * empty body or a "Content-Length" of "0" give {}), text, raw bytes or form data. Without a content type the body
 * is read as JSON when it parses, else as text.
 */
export async function readSuccess(response: Response): Promise<unknown> {
  if (response.status === 204) return {}
  const kind = bodyKind(response.headers.get("Content-Type"))
  const empty = response.headers.get("Content-Length") === "0"
  switch (kind) {
    case "text":
      return empty ? "" : response.text()
    case "bytes":
      return empty ? new Uint8Array() : new Uint8Array(await response.arrayBuffer())
    case "formData":
      return empty ? new FormData() : response.formData()
    case "json": {
      if (empty) return {}
      const text = await response.text()
      return text.trim() === "" ? {} : JSON.parse(text)
    }
    case "auto": {
      if (empty) return {}
      const text = await response.text()
      if (text.trim() === "") return {}
      try {
        return JSON.parse(text)
      } catch {
        return text
      }
    }
  }
}

/** The error value of a failed response: its body parsed as JSON when possible, else its text ({} when empty). */
export async function readFailure(response: Response): Promise<ApiError> {
  let text: string
  try {
    text = await response.text()
  } catch (error) {
    return error ?? {}
  }
  if (text === "") return {}
  try {
    return JSON.parse(text)
  } catch {
    return text
  }
}

/** The readable text of an error value: `data.message`, else an error object's `message`, else the fallback. */
export function errorMessage(error: ApiError, fallback = "Request failed"): string {
  if (error && typeof error === "object") {
    const data = (error as { data?: { message?: unknown } }).data
    if (data && typeof data.message === "string" && data.message) return data.message
    const message = (error as { message?: unknown }).message
    if (typeof message === "string" && message) return message
  }
  return fallback
}

// ---------------------------------------------------------------------------------------------
// The client

/** Sends one operation. Exported for the client's tests and for callers that hold an operation name. */
export async function callOperation(
  spec: OperationSpec,
  args: Record<string, unknown> & CallOptions,
  client: ClientOptions<boolean>,
): Promise<unknown> {
  const throwOnError = args.throwOnError ?? client.throwOnError ?? false
  const fetchFn: FetchLike = client.fetch ?? ((input, init) => globalThis.fetch(input, init))
  const signal = args.signal ?? client.signal

  let response: Response | undefined
  try {
    const { url, init } = buildRequest(spec, args, client, args)
    if (signal) init.signal = signal
    response = await fetchFn(url, init)
    if (!response.ok) {
      const error = await readFailure(response)
      if (throwOnError) throw new FailureSignal(error)
      return { data: undefined, error, response }
    }
    const data = await readSuccess(response)
    return throwOnError ? { data, response } : { data, error: undefined, response }
  } catch (caught) {
    const error: ApiError = caught instanceof FailureSignal ? caught.error : (caught ?? {})
    if (throwOnError) throw error
    return { data: undefined, error, response }
  }
}

class FailureSignal {
  constructor(readonly error: ApiError) {}
}

function streamOperation(
  spec: OperationSpec,
  args: Record<string, unknown> & StreamOptions,
  client: ClientOptions<boolean>,
): StreamResult<unknown> {
  const fetchFn: FetchLike = client.fetch ?? ((input, init) => globalThis.fetch(input, init))
  const { url, init } = buildRequest(spec, args, client, args)
  const signal = args.signal ?? client.signal
  const stream = readEventStream(
    (headers, streamSignal) => {
      const merged = new Headers(init.headers)
      headers.forEach((value, name) => merged.set(name, value))
      return fetchFn(url, { ...init, headers: merged, signal: streamSignal })
    },
    { ...args, signal, headers: undefined },
  )
  return { stream }
}

/**
 * Makes a client of the agent server (`createFerncastClient`). With `directory`,
 * every request carries it in "x-ferncast-directory"; with `throwOnError`, failures reject.
 */
export function createFerncastClient<T extends boolean = false>(options: ClientOptions<T>): FerncastClient<T> {
  const client: ClientOptions<boolean> = { ...options, baseUrl: options.baseUrl.replace(/\/+$/, "") }
  const root: Record<string, unknown> = {}
  for (const [name, spec] of Object.entries(operations) as Array<[OperationName, OperationSpec]>) {
    const segments = name.split(".")
    let node = root
    for (const segment of segments.slice(0, -1)) {
      node = (node[segment] ??= {}) as Record<string, unknown>
    }
    const leaf = segments[segments.length - 1]!
    node[leaf] = spec.stream
      ? async (args: Record<string, unknown> & StreamOptions = {}) => streamOperation(spec, args, client)
      : (args: Record<string, unknown> & CallOptions = {}) => callOperation(spec, args, client)
  }
  return root as FerncastClient<T>
}
