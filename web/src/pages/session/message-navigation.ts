// Stepping through the prompts of a session with the previous- and next-message commands.

export interface HasId {
  id: string
}

export type NavigationTarget<T> = { kind: "none" } | { kind: "resume" } | { kind: "scroll"; message: T }

/**
 * Where an offset of prompts leads from the active one: nowhere outside the list, back to following
 * the bottom for the newest prompt, else to the prompt. With no active prompt, +1 goes to the
 * first and −1 to the last.
 */
export function messageTargetByOffset<T extends HasId>(
  messages: readonly T[],
  activeId: string | undefined,
  offset: number,
): NavigationTarget<T> {
  if (messages.length === 0) return { kind: "none" }
  const current = activeId === undefined ? -1 : messages.findIndex((message) => message.id === activeId)
  const index = current === -1 ? (offset > 0 ? 0 : messages.length - 1) : current + offset
  if (index < 0 || index >= messages.length) return { kind: "none" }
  if (index === messages.length - 1) return { kind: "resume" }
  return { kind: "scroll", message: messages[index]! }
}

/** The element id of a rendered turn, and the address hash that names it. */
export const anchor = (messageID: string) => `message-${messageID}`

/**
 * The message id that an address hash names ("#message-<id>"), or none. The hash comes from
 * outside: the id is looked up with `getElementById`, never spliced into a selector, and a
 * malformed escape is kept as it was typed.
 */
export function messageIdFromHash(hash: string): string | undefined {
  const text = hash.startsWith("#") ? hash.slice(1) : hash
  const match = /^message-(.+)$/s.exec(text)
  if (!match) return undefined
  try {
    return decodeURIComponent(match[1]!)
  } catch {
    return match[1]
  }
}
