import { createMemo } from "solid-js"
import type { AssistantMessage, Part } from "../../sdk"
import { Message } from "../message/message"
import { EMPTY, sameElements } from "./conversation"
import { useData } from "./data"

/** A tool call that the prompt dock shows instead (a pending permission or question). */
export interface HiddenCall {
  messageID: string
  callID: string
}

/**
 * The parts of one assistant message shown among a turn's steps: reasoning only while working,
 * the response part only until it moves to the "Response" section, never a call the dock shows.
 */
export function stepParts(
  parts: readonly Part[],
  options: { messageID: string; working: boolean; responsePartID?: string; hidden: readonly HiddenCall[] },
): Part[] {
  return parts.filter((part) => {
    if (part.type === "reasoning" && !options.working) return false
    if (!options.working && part.id === options.responsePartID) return false
    if (part.type === "tool") {
      return !options.hidden.some((call) => call.messageID === options.messageID && call.callID === part.callID)
    }
    return true
  })
}

export function AssistantMessageItem(props: {
  message: AssistantMessage
  working: boolean
  responsePartID?: string
  hidden: readonly HiddenCall[]
}) {
  const data = useData()
  const parts = createMemo(
    () =>
      stepParts(data.store.part[props.message.id] ?? EMPTY, {
        messageID: props.message.id,
        working: props.working,
        responsePartID: props.responsePartID,
        hidden: props.hidden,
      }),
    [],
    { equals: sameElements },
  )
  return <Message message={props.message} parts={parts()} />
}
