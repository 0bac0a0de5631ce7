// The text that the error page shows for a thrown value: the error, then each cause below a
// separator, with the server's structured errors written out by name.

import type { TranslateParams } from "../i18n/translate"

export type Translate = (key: string, params?: TranslateParams) => string

/** A structured server error: a `name` and an object `data`. */
export interface InitError {
  name: string
  data: Record<string, unknown>
}

export function isInitError(value: unknown): value is InitError {
  if (typeof value !== "object" || value === null) return false
  const candidate = value as { name?: unknown; data?: unknown }
  return "name" in candidate && typeof candidate.data === "object" && candidate.data !== null
}

/**
 * JSON with two-space indentation; big integers as their decimal text; any object met a second
 * time (a cycle, or the same object shared by two members) as "[Circular]". A value without a
 * JSON form gives its plain text.
 */
export function safeJson(value: unknown): string {
  const seen = new WeakSet<object>()
  try {
    const text = JSON.stringify(
      value,
      (_key, inner: unknown) => {
        if (typeof inner === "bigint") return inner.toString()
        if (typeof inner === "object" && inner !== null) {
          if (seen.has(inner)) return "[Circular]"
          seen.add(inner)
        }
        return inner
      },
      2,
    )
    if (text !== undefined) return text
  } catch {
    // falls back to the plain text below
  }
  return plainText(value)
}

function plainText(value: unknown): string {
  try {
    return String(value)
  } catch {
    return Object.prototype.toString.call(value)
  }
}

const textOrJson = (value: unknown) => (typeof value === "string" ? value : safeJson(value))
const textOr = (value: unknown, fallback: string) => (typeof value === "string" ? value : fallback)
const nonEmptyText = (value: unknown): value is string => typeof value === "string" && value !== ""

function configIssueLine(issue: unknown): string {
  const { message, path } = (typeof issue === "object" && issue !== null ? issue : {}) as {
    message?: unknown
    path?: unknown
  }
  const where = Array.isArray(path) ? path.map(String).join(".") : ""
  return `↳ ${textOrJson(message)} ${where}`
}

/** One structured server error as text, by its name. */
export function formatInitError(error: InitError, t: Translate): string {
  const data = error.data
  switch (error.name) {
    case "MCPFailed":
      return t("error.chain.mcpFailed", { name: textOr(data.name, "") })
    case "ProviderAuthError":
      return t("error.chain.providerAuthFailed", {
        provider: textOr(data.providerID, "unknown"),
        message: textOrJson(data.message),
      })
    case "APIError": {
      const lines = [textOr(data.message, t("error.chain.apiError"))]
      if (typeof data.statusCode === "number") lines.push(t("error.chain.status", { status: data.statusCode }))
      if (typeof data.isRetryable === "boolean") lines.push(t("error.chain.retryable", { retryable: data.isRetryable }))
      if (nonEmptyText(data.responseBody)) lines.push(t("error.chain.responseBody", { body: data.responseBody }))
      return lines.join("\n")
    }
    case "ProviderModelNotFoundError": {
      const lines = [
        t("error.chain.modelNotFound", { provider: textOrJson(data.providerID), model: textOrJson(data.modelID) }),
      ]
      if (Array.isArray(data.suggestions) && data.suggestions.length > 0)
        lines.push(t("error.chain.didYouMean", { suggestions: data.suggestions.map(String).join(", ") }))
      lines.push(t("error.chain.checkConfig"))
      return lines.join("\n")
    }
    case "ProviderInitError":
      return t("error.chain.providerInitFailed", { provider: textOr(data.providerID, "unknown") })
    case "ConfigJsonError":
      return nonEmptyText(data.message)
        ? t("error.chain.configJsonInvalidWithMessage", { path: textOrJson(data.path), message: data.message })
        : t("error.chain.configJsonInvalid", { path: textOrJson(data.path) })
    case "ConfigDirectoryTypoError":
      return t("error.chain.configDirectoryTypo", {
        dir: textOrJson(data.dir),
        path: textOrJson(data.path),
        suggestion: textOrJson(data.suggestion),
      })
    case "ConfigFrontmatterError":
      return t("error.chain.configFrontmatterError", { path: textOrJson(data.path), message: textOrJson(data.message) })
    case "ConfigInvalidError": {
      const path = textOrJson(data.path)
      const lines = [
        nonEmptyText(data.message)
          ? t("error.chain.configInvalidWithMessage", { path, message: data.message })
          : t("error.chain.configInvalid", { path }),
      ]
      if (Array.isArray(data.issues)) lines.push(...data.issues.map(configIssueLine))
      return lines.join("\n")
    }
    default:
      return typeof data.message === "string" ? data.message : safeJson(data)
  }
}

const RULE = "─".repeat(40)

function separator(t: Translate): string {
  return `\n${RULE}\n${t("error.chain.causedBy")}\n`
}

/**
 * The whole chain of a thrown value as text: the error with its stack, then each `cause`, each
 * below a "Caused by:" separator. A cause that repeats its parent's message adds only what is new
 * (its stack frames). A cause already written (a cycle) ends the chain there.
 */
export function formatErrorChain(error: unknown, t: Translate): string {
  return formatAt(error, t, 0, undefined, new WeakSet())
}

function formatAt(error: unknown, t: Translate, depth: number, parent: string | undefined, seen: WeakSet<object>): string {
  if (error === undefined || error === null) return depth === 0 ? t("error.chain.unknown") : ""
  const prefix = depth > 0 ? separator(t) : ""

  if (typeof error === "object") {
    if (seen.has(error)) return ""
    seen.add(error)
  }

  if (isInitError(error)) {
    const text = formatInitError(error, t)
    if (depth > 0 && text === parent) return ""
    return `${prefix}${String(error.name)}\n${text}`
  }

  if (error instanceof Error) {
    const message = error.message
    const repeat = depth > 0 && message === parent
    const header = message ? `${error.name}: ${message}` : error.name
    const stack = typeof error.stack === "string" ? error.stack.trim() : ""
    const parts: string[] = []
    if (stack) {
      if (repeat) {
        const own = stack.startsWith(header) ? stack.split("\n").slice(1).join("\n") : stack
        if (own.trim()) parts.push(prefix + own)
      } else {
        parts.push(prefix + (stack.startsWith(header) ? stack : `${header}\n${stack}`))
      }
    } else if (!repeat) {
      parts.push(prefix + header)
    }
    if (error.cause !== undefined && error.cause !== null) {
      const cause = formatAt(error.cause, t, depth + 1, message, seen)
      if (cause) parts.push(cause)
    }
    return parts.join("\n\n")
  }

  if (typeof error === "string") {
    if (depth > 0 && error === parent) return ""
    return prefix + error
  }

  return prefix + safeJson(error)
}

/**
 * What was thrown, as the error boundary received it. The framework wraps a thrown value that is
 * not an `Error` (the shell's error text, a server error object) in an `Error` whose message is
 * that text, or "Unknown error", and whose `cause` is the value; the page shows the value itself.
 */
export function thrownValue(error: unknown): unknown {
  if (!(error instanceof Error) || error.cause === undefined || error.cause instanceof Error) return error
  const wrapped = error.message === "Unknown error" || error.message === error.cause
  return wrapped ? error.cause : error
}
