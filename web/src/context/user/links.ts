// Sign-in links: "larkspan://…" links that the account service's sign-in page sends back, with
// the signed-in user as JSON ("user") or a bare key ("token"), in the query or the fragment.

export interface AccountUser {
  id?: string
  name?: string
  email?: string
  /** An http(s) image address. */
  avatar?: string
}

/** What a sign-in link asks for: the user to remember and, when there is one, the key to hand to the server. */
export interface SignIn {
  user: AccountUser
  key: string | undefined
}

export type LinkResult =
  | { kind: "sign-in"; signIn: SignIn }
  | { kind: "ignored" }
  | { kind: "error"; message: string; error: unknown }

const QUOTE_RUNS = /^["']+|["']+$/g

/** A link text trimmed, then without leading and trailing runs of quotation marks. */
export function cleanLink(text: string): string {
  return text.trim().replace(QUOTE_RUNS, "")
}

/** Whether a link text is a sign-in link (any letter case of the scheme). */
export function isLoginLink(text: unknown): text is string {
  return typeof text === "string" && cleanLink(text).toLowerCase().startsWith("larkspan://")
}

function parameter(url: URL, name: string): string | null {
  const fromQuery = url.searchParams.get(name)
  if (fromQuery !== null) return fromQuery
  return new URLSearchParams(url.hash.replace(/^#/, "")).get(name)
}

/**
 * Whether a login link carries a sign-in ("user" or "token"). Only those are the User context's to
 * take from the queue: every other application link (opening a project, say) stays for its reader.
 */
export function carriesSignIn(text: unknown): text is string {
  if (!isLoginLink(text)) return false
  try {
    const url = new URL(cleanLink(text))
    return parameter(url, "user") !== null || parameter(url, "token") !== null
  } catch {
    return false
  }
}

const safeText = (value: unknown): string | undefined => (typeof value === "string" && value !== "" ? value : undefined)

function safeAvatar(value: unknown): string | undefined {
  const text = safeText(value)
  if (!text) return undefined
  try {
    const url = new URL(text)
    return url.protocol === "https:" || url.protocol === "http:" ? url.toString() : undefined
  } catch {
    return undefined
  }
}

/** The four shown fields of a parsed user, each kept only when it is text. */
export function pickUser(value: unknown): AccountUser {
  const source = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {}
  const user: AccountUser = {}
  const id = safeText(source.id)
  const name = safeText(source.name)
  const email = safeText(source.email)
  const avatar = safeAvatar(source.avatar)
  if (id !== undefined) user.id = id
  if (name !== undefined) user.name = name
  if (email !== undefined) user.email = email
  if (avatar !== undefined) user.avatar = avatar
  return user
}

/** Reads one link. Links that are not sign-in links, and sign-in links without a user or token, are ignored. */
export function readLoginLink(text: string): LinkResult {
  if (!isLoginLink(text)) return { kind: "ignored" }
  let url: URL
  try {
    url = new URL(cleanLink(text))
  } catch (error) {
    return { kind: "error", message: "[deep-link:user] Failed to parse deep link URL", error }
  }
  const user = parameter(url, "user")
  if (user !== null) {
    let parsed: unknown
    try {
      parsed = JSON.parse(cleanLink(user))
    } catch (error) {
      return { kind: "error", message: "[deep-link:user] Failed to parse user data", error }
    }
    if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) {
      return { kind: "error", message: "[deep-link:user] Failed to parse user data", error: new TypeError("not an object") }
    }
    const picked = pickUser(parsed)
    return { kind: "sign-in", signIn: { user: picked, key: picked.id } }
  }
  const token = parameter(url, "token")
  if (token !== null) {
    const key = cleanLink(token)
    if (!key) return { kind: "ignored" }
    return { kind: "sign-in", signIn: { user: { id: "user", name: "User" }, key } }
  }
  return { kind: "ignored" }
}

/** The login links taken out of a list; every other link stays in its order. */
export function takeLoginLinks(list: unknown[]): string[] {
  const taken: string[] = []
  for (let index = 0; index < list.length; ) {
    const item = list[index]
    if (carriesSignIn(item)) {
      taken.push(item)
      list.splice(index, 1)
    } else index++
  }
  return taken
}
