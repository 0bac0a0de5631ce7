// The reactive assembly of one turn from the directory store: its messages, response, error,
// status and the tool calls that the prompt dock shows instead.

import { type Accessor, createEffect, createMemo, on } from "solid-js"
import type { AssistantMessage, Message, Part, SessionStatus, ToolPart, UserMessage } from "../../sdk"
import type { HiddenCall } from "./assistant-message-item"
import {
  EMPTY,
  errorText,
  findLast,
  findResponsePart,
  findUserMessage,
  isAttachment,
  sameElements,
  shellTurnPart,
  statusPart,
  turnAssistantMessages,
} from "./conversation"
import type { DataValue } from "./data"

export interface TurnInput {
  sessionID: () => string
  messageID: () => string
  lastUserMessageID: () => string | undefined
  stepsExpanded: () => boolean
}

export interface AnsweredQuestion {
  message: AssistantMessage
  part: ToolPart
}

export interface TurnModel {
  user: Accessor<UserMessage | undefined>
  attachments: Accessor<Part[]>
  otherParts: Accessor<Part[]>
  assistants: Accessor<AssistantMessage[]>
  error: Accessor<string>
  response: Accessor<Part | undefined>
  hasTools: Accessor<boolean>
  working: Accessor<boolean>
  retry: Accessor<Extract<SessionStatus, { type: "retry" }> | undefined>
  hidden: Accessor<HiddenCall[]>
  answered: Accessor<AnsweredQuestion[]>
  shellPart: Accessor<ToolPart | undefined>
  statusPart: Accessor<Part | undefined>
  hasDiffs: Accessor<boolean>
}

const IDLE: SessionStatus = { type: "idle" }

function answeredQuestion(part: Part): part is ToolPart {
  if (part.type !== "tool" || part.tool !== "question") return false
  const answers = (part.state as { metadata?: Record<string, unknown> }).metadata?.["answers"]
  return Array.isArray(answers) && answers.length > 0
}

export function createTurnModel(data: DataValue, input: TurnInput): TurnModel {
  const messages = (sessionID: string): readonly Message[] => data.store.message[sessionID] ?? EMPTY
  const partsOf = (messageID: string): readonly Part[] => data.store.part[messageID] ?? EMPTY
  const list = <T>(fn: () => T[]) => createMemo(fn, [], { equals: sameElements })

  const user = createMemo(() => findUserMessage(messages(input.sessionID()), input.messageID()))
  const userParts = () => {
    const message = user()
    return message ? partsOf(message.id) : EMPTY
  }
  const attachments = list(() => userParts().filter(isAttachment))
  const otherParts = list(() => (attachments().length ? userParts().filter((part) => !isAttachment(part)) : [...userParts()]))
  const assistants = list(() => (user() ? turnAssistantMessages(messages(input.sessionID()), input.messageID()) : []))

  const error = createMemo(() => errorText(assistants().find((message) => message.error)?.error))
  const response = createMemo(() => findResponsePart(assistants(), partsOf))
  const hasTools = createMemo(() => assistants().some((message) => partsOf(message.id).some((part) => part.type === "tool")))

  const newestUser = () => input.lastUserMessageID() ?? findLast(messages(input.sessionID()), (m) => m.role === "user")?.id
  const status = () => data.store.session_status[input.sessionID()] ?? IDLE
  const isNewest = () => newestUser() === input.messageID()
  const working = createMemo(() => isNewest() && status().type !== "idle")
  const retry = createMemo(() => {
    const current = status()
    return isNewest() && current.type === "retry" ? current : undefined
  })

  const hidden = list(() => {
    const sessionID = input.sessionID()
    const refs = [data.store.permission[sessionID]?.[0]?.tool, data.store.question[sessionID]?.[0]?.tool]
    return refs.filter((ref): ref is HiddenCall => !!ref)
  })

  const answered = list(() => {
    if (input.stepsExpanded()) return []
    if ((data.store.question[input.sessionID()] ?? EMPTY).length > 0) return []
    return assistants().flatMap((message) =>
      partsOf(message.id)
        .filter(answeredQuestion)
        .map((part) => ({ message, part })),
    )
  })

  const shellPart = createMemo(() => shellTurnPart(userParts(), assistants(), partsOf))
  const decidingPart = createMemo(() => statusPart(assistants(), partsOf, messages))
  const hasDiffs = createMemo(() => (user()?.summary?.diffs?.length ?? 0) > 0)

  // Each new assistant error is logged once, raw and readable.
  createEffect(
    on(error, (parsed) => {
      if (!parsed) return
      const raw = assistants().find((message) => message.error)?.error?.data?.message
      console.warn("[session-turn] assistant-error", {
        sessionID: input.sessionID(),
        messageID: input.messageID(),
        raw,
        parsed,
      })
    }),
  )

  return {
    user,
    attachments,
    otherParts,
    assistants,
    error,
    response,
    hasTools,
    working,
    retry,
    hidden,
    answered,
    shellPart,
    statusPart: decidingPart,
    hasDiffs,
  }
}
