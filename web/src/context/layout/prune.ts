// Which session keys keep their view and tab state, and the removal of the stored state of the
// ones that do not.

import { DEFAULT_STORAGE, persistTarget, removePersisted } from "../persist"
import type { Platform } from "../platform"
import { promptAttachmentsTarget } from "../prompt/session"

export const SESSION_KEY_LIMIT = 50

export interface PruneInput {
  /** Keys of `sessionView` and of `sessionTabs`, each in stored order. */
  viewKeys: readonly string[]
  tabKeys: readonly string[]
  /** The key that must stay (the active one). */
  keep?: string
  /** A key's last-use time; 0 for a key never used. */
  lastUsed(key: string): number
  limit?: number
}

/**
 * The keys to drop: beyond the limit, the least recently used ones. The kept key ranks first;
 * among keys with the same time (those never used, say) the earlier in stored order stay.
 */
export function pruneSessionKeys(input: PruneInput): string[] {
  const limit = input.limit ?? SESSION_KEY_LIMIT
  const union = [...new Set([...input.viewKeys, ...input.tabKeys])]
  if (union.length <= limit) return []
  const score = (key: string) => (key === input.keep ? Number.POSITIVE_INFINITY : input.lastUsed(key) || 0)
  const ranked = union.map((key, order) => ({ key, order, score: score(key) }))
  ranked.sort((a, b) => b.score - a.score || a.order - b.order)
  return ranked.slice(limit).map((item) => item.key)
}

/**
 * Removes what other records keep for a session key: its prompt draft (with the draft's
 * attachments, kept in a file of their own), terminals and file view, in the workspace file of the
 * key's directory segment and under their old keys. A key is the
 * route's encoded directory, then "/" and the session id when there is one.
 */
export async function dropSessionState(key: string, platform: Pick<Platform, "storage">): Promise<void> {
  const slash = key.indexOf("/")
  const dir = slash === -1 ? key : key.slice(0, slash)
  const sessionID = slash === -1 ? undefined : key.slice(slash + 1)
  if (!dir) return
  const records = sessionID
    ? ["prompt", "terminal", "file-view"].map((name) => persistTarget.session(dir, sessionID, name))
    : ["prompt", "terminal", "file-view"].map((name) => persistTarget.workspace(dir, name))
  const legacy = sessionID
    ? [`${dir}/prompt/${sessionID}.v2`, `${dir}/terminal/${sessionID}.v1`, `${dir}/file/${sessionID}.v1`]
    : [`${dir}/prompt.v2`, `${dir}/terminal.v1`, `${dir}/file.v1`]
  await Promise.all([
    ...records.map((target) => removePersisted(target, platform)),
    removePersisted(promptAttachmentsTarget(dir, sessionID), platform),
    ...legacy.map((name) => removePersisted({ storage: DEFAULT_STORAGE, key: name }, platform)),
  ])
}
