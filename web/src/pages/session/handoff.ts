// What the session page remembers across page instances, so that the prompt dock, the file tabs
// and the terminal panel can show the last known prompt text, line selections and terminal names
// at once while their own stores for the session are still loading. Lives as long as the page script.

import type { SelectedLineRange } from "@larkspan/ui/code"

/** How many keys each map keeps; the ones written longest ago go first. */
export const HANDOFF_LIMIT = 40

export interface SessionHandoff {
  prompt: string
  /** File path to its selected lines, or null when none are selected. */
  files: Record<string, SelectedLineRange | null>
}

export const handoff = {
  /** Session key to the session's entry. */
  session: new Map<string, SessionHandoff>(),
  /** Directory key to the terminal tab labels. */
  terminal: new Map<string, string[]>(),
}

/** Writes the key as the newest and drops the oldest keys beyond the limit. */
export function touch<V>(map: Map<string, V>, key: string, value: V) {
  map.delete(key)
  map.set(key, value)
  while (map.size > HANDOFF_LIMIT) {
    const oldest = map.keys().next().value
    if (oldest === undefined) break
    map.delete(oldest)
  }
}

export function sessionHandoff(key: string): SessionHandoff {
  return handoff.session.get(key) ?? { prompt: "", files: {} }
}

export function setSessionHandoff(key: string, patch: Partial<SessionHandoff>) {
  touch(handoff.session, key, { ...sessionHandoff(key), ...patch })
}

export function terminalHandoff(directoryKey: string): string[] {
  return handoff.terminal.get(directoryKey) ?? []
}

export function setTerminalHandoff(directoryKey: string, labels: string[]) {
  touch(handoff.terminal, directoryKey, labels)
}
