// The live prompt sessions, least recently used first out: at most 20, each in its own reactive
// scope, all disposed with the owner.

import type { Persist } from "../file/view"
import { createScopedCache } from "../file/scoped-cache"
import { createPromptSession, MAX_PROMPT_SESSIONS, type PromptSession } from "./session"

export const promptSessionKey = (dir: string, sessionID: string | undefined) => `${dir}:${sessionID ?? "__workspace__"}`

export function createPromptSessionCache(persist: Persist, limit = MAX_PROMPT_SESSIONS) {
  const cache = createScopedCache<PromptSession>(limit)
  return {
    load: (dir: string, sessionID: string | undefined) =>
      cache.get(promptSessionKey(dir, sessionID), () => createPromptSession(dir, sessionID, persist)),
    get size() {
      return cache.size
    },
    dispose: () => cache.dispose(),
  }
}
