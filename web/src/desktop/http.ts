// `fetch` carried out by the shell's HTTP plug-in, with the Basic credentials of the server the
// shell started, for that server's origin only.

import { plugin } from "./native"

export const SERVER_USERNAME = "ferncast"

export interface ServerCredentials {
  /** The server address the shell answered; null before it has. */
  url(): string | null
  /** The server's password; null when the shell answered none. */
  password(): string | null
}

function originOf(url: string): string | null {
  try {
    return new URL(url, window.location.href).origin
  } catch {
    return null
  }
}

function basic(password: string): string {
  const bytes = new TextEncoder().encode(`${SERVER_USERNAME}:${password}`)
  return `Basic ${btoa(String.fromCharCode(...bytes))}`
}

/**
 * The request as it should be sent: with "Authorization" added when there is a password and the
 * request goes to the server's own origin. A `Request` gets the header on its own headers; init
 * headers are copied first, so the caller's object is never changed.
 */
export function withCredentials(
  credentials: ServerCredentials,
  input: RequestInfo | URL,
  init?: RequestInit,
): [RequestInfo | URL, RequestInit | undefined] {
  const password = credentials.password()
  const server = credentials.url()
  if (!password || !server) return [input, init]
  const target = input instanceof Request ? input.url : String(input)
  const origin = originOf(target)
  if (origin === null || origin === "null" || origin !== originOf(server)) return [input, init]
  if (input instanceof Request) {
    const request = new Request(input, init)
    request.headers.set("Authorization", basic(password))
    return [request, undefined]
  }
  const headers = new Headers(init?.headers)
  headers.set("Authorization", basic(password))
  return [input, { ...init, headers }]
}

type Transport = (input: RequestInfo | URL, init?: RequestInit) => Promise<Response>

/** The bridge's `fetch`: the shell's HTTP plug-in, with credentials for the started server. */
export function createShellFetch(credentials: ServerCredentials, transport?: Transport): Transport {
  return (input, init) => {
    const [request, options] = withCredentials(credentials, input, init)
    const send = transport ?? ((i: RequestInfo | URL, o?: RequestInit) => plugin("http").fetch(i, o))
    return send(request, options)
  }
}
