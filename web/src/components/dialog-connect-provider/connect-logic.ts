// The connect dialog's decisions, apart from the page: its sign-in methods, where Back leads,
// the confirmation code of an "auto" authorization, which addresses may be opened, and the
// spinner's minimum time.

import { type ApiError, errorMessage, type ProviderAuthAuthorization, type ProviderAuthMethod } from "../../sdk"

/** The spinner of an authorization request stays at least this long, so it does not flicker. */
export const MINIMUM_PENDING_MS = 1000

/** The server's methods for the provider; an API key when it lists none. */
export function signInMethods(listed: readonly ProviderAuthMethod[] | undefined, apiKeyLabel: string): ProviderAuthMethod[] {
  return listed && listed.length > 0 ? [...listed] : [{ type: "api", label: apiKeyLabel }]
}

export interface ConnectState {
  methodCount: number
  methodIndex: number | undefined
  authorization: ProviderAuthAuthorization | undefined
}

/**
 * Where Back leads: the provider list when there is nothing to go back to within the dialog
 * (one method only, or none chosen yet), else the method list.
 */
export function goBackTarget(state: ConnectState): "providers" | "methods" {
  if (state.methodCount === 1) return "providers"
  if (state.authorization || state.methodIndex !== undefined) return "methods"
  return "providers"
}

/** The code between the first ":" and the next ":" (or the end) of the instructions, trimmed. */
export function confirmationCode(instructions: string | undefined): string {
  const text = instructions ?? ""
  const start = text.indexOf(":")
  if (start < 0) return text.trim()
  const end = text.indexOf(":", start + 1)
  return text.slice(start + 1, end < 0 ? undefined : end).trim()
}

/**
 * Only http and https addresses are opened or linked. The address comes from the server, which
 * may be remote, so anything else (a file, a script, another scheme) is refused.
 */
export function isOpenableAddress(url: unknown): url is string {
  if (typeof url !== "string") return false
  try {
    const parsed = new URL(url)
    return parsed.protocol === "http:" || parsed.protocol === "https:"
  } catch {
    return false
  }
}

/** How much longer the spinner must stay, given when the request began. */
export function remainingPending(startedAt: number, now: number): number {
  return Math.max(0, startedAt + MINIMUM_PENDING_MS - now)
}

/** The server's message of a failed request (a plain-text answer included), else the fallback. */
export function failureText(error: unknown, fallback: string): string {
  if (typeof error === "string") return error.trim() ? error : fallback
  return errorMessage(error as ApiError, fallback)
}
