// The "tool" part display: the call's renderer, or its error card, with the permission buttons
// or the question form while the agent waits for the user about this very call.

import { GenericTool } from "@larkspan/ui/basic-tool"
import { Card } from "@larkspan/ui/card"
import { Icon } from "@larkspan/ui/icon"
import { createEffect, createMemo, createSignal, Show } from "solid-js"
import { Dynamic } from "solid-js/web"
import type { Message, ToolPart } from "../../../sdk"
import { useData } from "../../timeline/data"
import "./renderers"
import { PermissionActions } from "./permission-actions"
import { PermissionFrame } from "./permission-frame"
import { QuestionPrompt } from "./question-prompt"
import { ToolRegistry, type ToolStatus } from "./registry"
import { createDelayedMatch } from "./request-match"
import { splitToolError } from "./text"
import { asFields } from "./values"

export interface ToolPartDisplayProps {
  part: ToolPart
  message?: Message
  hideDetails?: boolean
  defaultOpen?: boolean
}

export function ToolErrorCard(props: { error: string }) {
  const text = createMemo(() => splitToolError(props.error))
  return (
    <Card variant="error">
      <div data-component="tool-error">
        <Icon name="circle-ban-sign" size="small" />
        <div data-slot="message-part-tool-error-content">
          <Show when={text().title}>
            <span data-slot="message-part-tool-error-title">{text().title}</span>
          </Show>
          <span data-slot="message-part-tool-error-message">{text().message}</span>
        </div>
      </div>
    </Card>
  )
}

export function ToolPartDisplay(props: ToolPartDisplayProps) {
  const data = useData()
  const permission = createMemo(() => {
    const first = data.store.permission[props.part.sessionID]?.[0]
    return first?.tool?.callID === props.part.callID ? first : undefined
  })
  const question = createMemo(() => {
    const first = data.store.question[props.part.sessionID]?.[0]
    return first?.tool?.callID === props.part.callID ? first : undefined
  })
  const permissionShown = createDelayedMatch(() => permission()?.id)
  const questionShown = createDelayedMatch(() => question()?.id)
  const [forced, setForced] = createSignal(false)
  createEffect(() => {
    if (permission() || question()) setForced(true)
  })
  const locked = () => permissionShown() || questionShown()

  const state = () => props.part.state
  const error = () => {
    const current = state()
    return current.status === "error" ? current.error : ""
  }
  const metadata = createMemo(() => {
    const own = asFields("metadata" in state() ? (state() as { metadata?: unknown }).metadata : undefined)
    const asked = permission()?.metadata
    return asked ? { ...asFields(asked), ...own } : own
  })
  const input = createMemo(() => asFields(state().input))
  const output = () => {
    const current = state()
    return current.status === "completed" ? current.output : undefined
  }

  return (
    <div
      data-component="tool-part-wrapper"
      data-tool={props.part.tool}
      data-status={state().status}
      data-permission={permissionShown() ? "" : undefined}
      data-question={questionShown() ? "" : undefined}
    >
      <Show
        when={!error()}
        fallback={<ToolErrorCard error={error()} />}
      >
        <Show when={ToolRegistry.render(props.part.tool)} keyed fallback={<GenericTool tool={props.part.tool} hideDetails={props.hideDetails} />}>
          {(renderer) => (
            <Dynamic
              component={renderer}
              tool={props.part.tool}
              input={input()}
              metadata={metadata()}
              output={output()}
              status={state().status as ToolStatus}
              hideDetails={props.hideDetails}
              forceOpen={forced()}
              locked={locked()}
              defaultOpen={props.defaultOpen}
            />
          )}
        </Show>
      </Show>
      <Show when={permissionShown() && permission()}>{(request) => <PermissionActions request={request()} />}</Show>
      <Show when={questionShown() && question()}>{(request) => <QuestionPrompt request={request()} />}</Show>
      <Show when={permissionShown()}>
        <PermissionFrame />
      </Show>
    </div>
  )
}
