// Which popover the text around the caret asks for: "@" and a query before the caret, or a prompt
// that is only "/" and a query. The popovers themselves read this state.

export type PopoverState = { kind: "at"; query: string } | { kind: "slash"; query: string } | undefined

export function popoverFor(text: string, cursor: number): PopoverState {
  const at = /@(\S*)$/.exec(text.slice(0, cursor))
  if (at) return { kind: "at", query: at[1]! }
  const slash = /^\/(\S*)$/.exec(text)
  if (slash) return { kind: "slash", query: slash[1]! }
  return undefined
}

/** The start of the "@" and query that end the text before the caret, when there is one. */
export function atQueryStart(text: string, cursor: number): number | undefined {
  const at = /@(\S*)$/.exec(text.slice(0, cursor))
  return at ? at.index : undefined
}

/**
 * The prompt's text as the triggers read it: a pill's characters stand as blanks, so that the "@"
 * a file or agent pill starts with never opens a query and text typed right after a pill is not
 * taken for one. Offsets are those of the whole text.
 */
export function triggerText(parts: readonly { type: string; content?: string }[]): string {
  let text = ""
  for (const part of parts) {
    if (part.type === "text") text += part.content ?? ""
    else if (part.type === "file" || part.type === "agent") text += " ".repeat(part.content?.length ?? 0)
  }
  return text
}
