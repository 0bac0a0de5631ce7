import { createMemo, Match, Switch } from "solid-js"
import type { AssistantMessage, Message as MessageValue, Part as PartValue } from "../../sdk"
import { sameElements } from "../timeline/conversation"
import { Part } from "./part"
import { PartList } from "./part-blocks"
import { UserMessageDisplay } from "./user-message"

/** Hides the to-do reads: they say nothing the to-do list does not. */
export function visibleAssistantParts(parts: readonly PartValue[]): PartValue[] {
  return parts.filter((part) => !(part.type === "tool" && part.tool === "todoread"))
}

/** The agent's message as its parts; a part update re-renders only that part. */
export function AssistantMessageDisplay(props: { message: AssistantMessage; parts: readonly PartValue[] }) {
  const parts = createMemo(() => visibleAssistantParts(props.parts), [], { equals: sameElements })
  return (
    <div data-component="assistant-message">
      <PartList parts={parts()}>{(part) => <Part part={part} message={props.message} />}</PartList>
    </div>
  )
}

export function Message(props: { message: MessageValue; parts: readonly PartValue[] }) {
  return (
    <Switch>
      <Match when={props.message.role === "user" && props.message} keyed>
        {(message) => <UserMessageDisplay message={message as Extract<MessageValue, { role: "user" }>} parts={props.parts} />}
      </Match>
      <Match when={props.message.role === "assistant" && props.message} keyed>
        {(message) => <AssistantMessageDisplay message={message as AssistantMessage} parts={props.parts} />}
      </Match>
    </Switch>
  )
}
