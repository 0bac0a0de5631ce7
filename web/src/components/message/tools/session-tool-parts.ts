import type { DirectoryStore } from "../../../context/global-sync/types"
import type { ToolPart } from "../../../sdk"

/** Every tool part of the session's assistant messages, in message order and part order. */
export function getSessionToolParts(store: DirectoryStore, sessionID: string): ToolPart[] {
  const out: ToolPart[] = []
  for (const message of store.message[sessionID] ?? []) {
    if (message.role !== "assistant") continue
    for (const part of store.part[message.id] ?? []) if (part.type === "tool") out.push(part)
  }
  return out
}

/** The tool part a request refers to: the session's messages searched from the newest. */
export function findToolPart(store: DirectoryStore, sessionID: string, ref: { messageID: string; callID: string } | undefined) {
  if (!ref) return undefined
  const messages = store.message[sessionID] ?? []
  for (let index = messages.length - 1; index >= 0; index--) {
    if (messages[index]!.id !== ref.messageID) continue
    return (store.part[ref.messageID] ?? []).find((part): part is ToolPart => part.type === "tool" && part.callID === ref.callID)
  }
  return undefined
}
