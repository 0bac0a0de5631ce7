// The address of a PTY's socket on the active server.

export const SOCKET_USERNAME = "ferncast"

export interface SocketAddressInput {
  /** The active server's address. */
  server: string
  ptyID: string
  directory: string
  /** The password of the server the shell started, and that server's address. */
  password?: string
  ownServer?: string
}

function sameOrigin(a: string, b: string): boolean {
  try {
    return new URL(a).origin === new URL(b).origin
  } catch {
    return false
  }
}

/**
 * "/pty/{id}/connect?directory=..." on the server, as ws: or wss:. Only the server the shell
 * started gets its user name and password as user information; other servers get none.
 */
export function ptySocketUrl(input: SocketAddressInput): string {
  const base = input.server.replace(/\/+$/, "")
  const url = new URL(`${base}/pty/${encodeURIComponent(input.ptyID)}/connect`)
  url.search = `directory=${encodeURIComponent(input.directory)}`
  if (url.protocol === "http:") url.protocol = "ws:"
  else if (url.protocol === "https:") url.protocol = "wss:"
  if (input.password && input.ownServer && sameOrigin(input.server, input.ownServer)) {
    url.username = SOCKET_USERNAME
    url.password = input.password
  }
  return url.href
}

/** The address as it may be shown or logged: without user information. */
export function redactedSocketUrl(address: string): string {
  try {
    const url = new URL(address)
    url.username = ""
    url.password = ""
    return url.href
  } catch {
    return ""
  }
}
