// What the Permission context decides, apart from the page: the accept keys of the auto-accept
// map, which requests are answered automatically, whether a configuration makes auto-accept
// meaningful, and the cache that keeps one request from being answered twice.

import { base64Encode } from "@larkspan/ui/text"

export interface PermissionStore {
  /** Accept key (or, in the older form, a bare session id) to true. */
  autoAcceptEdits: Record<string, boolean>
}

/** The base64url directory, "/", and the session id. */
export function acceptKey(sessionID: string, directory?: string): string {
  return directory ? `${base64Encode(directory)}/${sessionID}` : sessionID
}

export function isAutoAccepting(map: Record<string, boolean> | undefined, sessionID: string, directory?: string): boolean {
  if (!map) return false
  return map[acceptKey(sessionID, directory)] ?? map[sessionID] ?? false
}

/** Only edit requests are ever answered automatically. */
export function shouldAutoAccept(request: { permission?: unknown }): boolean {
  return request.permission === "edit"
}

function isNonAllowRule(rule: unknown): boolean {
  if (typeof rule === "string") return rule !== "allow"
  if (typeof rule === "object" && rule !== null && !Array.isArray(rule)) {
    return Object.values(rule).some((value) => value !== "allow")
  }
  return false
}

/** Whether the configuration's `permission` rules ever ask before an edit, so auto-accept means something. */
export function hasAutoAcceptPermissionConfig(rules: unknown): boolean {
  if (rules === undefined || rules === null) return false
  if (typeof rules === "string") return rules !== "allow"
  if (typeof rules !== "object" || Array.isArray(rules)) return false
  const map = rules as Record<string, unknown>
  return isNonAllowRule(map.edit) || isNonAllowRule(map.write)
}

export const RESPONDED_LIMIT = 1000
export const RESPONDED_MAX_AGE_MS = 60 * 60 * 1000

/**
 * Request ids answered lately, oldest first. `claim` answers whether the id is new (and so must
 * be answered); `release` forgets an id whose answer failed, so that it is answered when asked again.
 */
export function createRespondedCache(now: () => number = Date.now) {
  const answered = new Map<string, number>()

  function prune() {
    const cutoff = now() - RESPONDED_MAX_AGE_MS
    for (const [id, time] of answered) {
      if (time > cutoff) break
      answered.delete(id)
    }
    while (answered.size > RESPONDED_LIMIT) answered.delete(answered.keys().next().value!)
  }

  return {
    claim(id: string): boolean {
      const seen = answered.has(id)
      answered.delete(id)
      answered.set(id, now())
      prune()
      return !seen
    },
    release(id: string) {
      answered.delete(id)
    },
    has: (id: string) => answered.has(id),
    get size() {
      return answered.size
    },
  }
}

export type RespondedCache = ReturnType<typeof createRespondedCache>
