// What the Notification context decides, apart from the page: which records to keep, what counts
// as unseen, and what one "session.idle" or "session.error" event turns into.

import { base64Encode } from "@larkspan/ui/text"
import { decodeDirectory } from "../../pages/directory"

export interface NotificationRecord {
  directory: string
  /** Milliseconds since the epoch when it was recorded. */
  time: number
  viewed: boolean
  type: "turn-complete" | "error"
  /** The session id; "global" for an error that names no session. */
  session: string
  error?: unknown
}

export interface NotificationStore {
  list: NotificationRecord[]
}

export const NOTIFICATION_LIMIT = 500
export const NOTIFICATION_MAX_AGE_MS = 30 * 24 * 60 * 60 * 1000

/** The records of the last 30 days, at most the last 500 of them. */
export function pruneNotifications(list: readonly NotificationRecord[], now: number): NotificationRecord[] {
  const fresh = list.filter((record) => record.time >= now - NOTIFICATION_MAX_AGE_MS)
  return fresh.length > NOTIFICATION_LIMIT ? fresh.slice(fresh.length - NOTIFICATION_LIMIT) : fresh
}

export interface SessionNotices {
  unseenCount: number
  unseenHasError: boolean
}

/** Per session id: how many of its records are unviewed, and whether one of those is an error. */
export function buildNotificationIndex(list: readonly NotificationRecord[]): Map<string, SessionNotices> {
  const index = new Map<string, SessionNotices>()
  for (const record of list) {
    if (record.viewed) continue
    const entry = index.get(record.session) ?? { unseenCount: 0, unseenHasError: false }
    entry.unseenCount += 1
    if (record.type === "error") entry.unseenHasError = true
    index.set(record.session, entry)
  }
  return index
}

/** The list with every record of the session marked viewed (the same list when none changes). */
export function markViewed(list: readonly NotificationRecord[], session: string): NotificationRecord[] {
  if (!list.some((record) => record.session === session && !record.viewed)) return [...list]
  return list.map((record) => (record.session === session && !record.viewed ? { ...record, viewed: true } : record))
}

/** The directory and session the route shows, from a path "/<dir>/session/<id>". */
export function routeTarget(pathname: string): { directory?: string; session?: string } {
  const [, dir, page, id] = pathname.split("/")
  const directory = decodeDirectory(dir)
  return { directory, session: directory && page === "session" && id ? id : undefined }
}

export function sessionHref(directory: string, session?: string): string {
  const base = `/${base64Encode(directory)}`
  return session ? `${base}/session/${session}` : base
}

/** What a session of the directory's store tells about an event. */
export interface SessionInfo {
  title?: string
  parentID?: string
}

export interface NotificationSettings {
  notifyAgent: boolean
  notifyErrors: boolean
  soundAgent: string
  soundErrors: string
}

export interface Texts {
  responseReady: string
  sessionError: string
  errorFallback: string
}

export interface NotificationOutcome {
  record: NotificationRecord
  /** The sound id to play. */
  sound: string
  notify?: { title: string; body: string; href: string }
}

export interface NotificationInput {
  directory: string
  event: { type: string; properties: Record<string, unknown> }
  /** The session as the directory's store knows it, when it does. */
  session: (id: string) => SessionInfo | undefined
  /** The route on screen. */
  shown: { directory?: string; session?: string }
  settings: NotificationSettings
  texts: Texts
  now: number
}

/**
 * What an event turns into: a record, a sound and maybe a system notification. Nothing for
 * other events and for sub-agents' sessions (those with a parent).
 */
export function notificationFor(input: NotificationInput): NotificationOutcome | undefined {
  const { event, directory } = input
  if (event.type !== "session.idle" && event.type !== "session.error") return undefined
  const rawID = event.properties.sessionID
  const sessionID = typeof rawID === "string" && rawID !== "" ? rawID : undefined
  if (event.type === "session.idle" && !sessionID) return undefined
  const session = sessionID ? input.session(sessionID) : undefined
  if (session?.parentID) return undefined
  const viewed = sessionID !== undefined && input.shown.directory === directory && input.shown.session === sessionID

  if (event.type === "session.idle") {
    const id = sessionID!
    return {
      record: { directory, time: input.now, viewed, type: "turn-complete", session: id },
      sound: input.settings.soundAgent,
      notify: input.settings.notifyAgent
        ? { title: input.texts.responseReady, body: session?.title || id, href: sessionHref(directory, id) }
        : undefined,
    }
  }

  const record: NotificationRecord = { directory, time: input.now, viewed, type: "error", session: sessionID ?? "global" }
  if ("error" in event.properties) record.error = event.properties.error
  const error = event.properties.error
  const body = session?.title || (typeof error === "string" && error ? error : input.texts.errorFallback)
  return {
    record,
    sound: input.settings.soundErrors,
    notify: input.settings.notifyErrors
      ? { title: input.texts.sessionError, body, href: sessionHref(directory, sessionID) }
      : undefined,
  }
}
