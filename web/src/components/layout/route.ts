// What the app shell reads of the route: it sits above the directory route, so it reads the
// path itself rather than the route's parameters.

import { decodeDirectory } from "../../pages/directory"

export interface ShellRoute {
  /** The directory segment as written (base64url). */
  segment?: string
  /** The decoded directory; none when the segment does not decode. */
  directory?: string
  sessionID?: string
}

export function routeOf(pathname: string): ShellRoute {
  const [segment, page, sessionID] = pathname.split("/").filter(Boolean)
  if (!segment) return {}
  return {
    segment,
    directory: decodeDirectory(segment),
    sessionID: page === "session" && sessionID ? decodeURIComponent(sessionID) : undefined,
  }
}
