// The entries of the fork dialog: the session's user messages, newest first, by their typed text.

import type { Message, Part } from "../../sdk"

export interface ForkEntry {
  id: string
  text: string
  created: number
}

export function forkEntries(messages: readonly Message[], partsOf: (messageID: string) => readonly Part[] | undefined): ForkEntry[] {
  const entries: ForkEntry[] = []
  for (let index = messages.length - 1; index >= 0; index--) {
    const message = messages[index]!
    if (message.role !== "user") continue
    const part = (partsOf(message.id) ?? []).find((item) => item.type === "text" && !item.synthetic && !item.ignored)
    if (!part || part.type !== "text") continue
    entries.push({ id: message.id, text: part.text.replace(/\r?\n/g, " ").slice(0, 200), created: message.time.created })
  }
  return entries
}
