// The bottom of the session column: a pending question, a pending permission, or the editor.

import { BasicTool } from "@larkspan/ui/basic-tool"
import { Show } from "solid-js"
import { PromptInput } from "../prompt/prompt-input"
import { countLabel } from "../message/tools/tool-info"
import { PermissionDock } from "./permission-dock"
import { QuestionDock } from "./question-dock"
import type { SessionPromptDockProps } from "./types"

export function SessionPromptDock(props: SessionPromptDockProps) {
  return (
    <div
      ref={(element) => props.setPromptDockRef(element)}
      data-component="session-prompt-dock"
      class="pointer-events-none shrink-0 bg-linear-to-t from-(--background-base) to-transparent px-4 pb-4"
    >
      <div
        data-slot="session-prompt-dock-inner"
        class="pointer-events-auto flex flex-col gap-3"
        classList={{ "mx-auto w-full max-w-3xl": props.centered }}
      >
        <Show when={props.questionRequest} keyed>
          {(request) => (
            <div data-component="tool-part-wrapper" data-question="">
              <BasicTool
                icon="bubble-5"
                trigger={{
                  title: props.t("ui.tool.questions"),
                  subtitle: countLabel(request.questions.length, "ui.common.question", props.t),
                }}
                defaultOpen
                forceOpen
                locked
              >
                <QuestionDock request={request} />
              </BasicTool>
            </div>
          )}
        </Show>
        <Show when={props.permissionRequest}>
          {(request) => (
            <PermissionDock request={request()} responding={props.responding} onDecide={props.onDecide} t={props.t} />
          )}
        </Show>
        <Show when={!props.blocked}>
          <Show
            when={props.promptReady}
            fallback={
              <div data-slot="session-prompt-dock-handoff" aria-readonly="true" class="min-h-16 rounded-md border px-3 py-2 whitespace-pre-wrap text-(--text-weak)">
                {props.handoffPrompt || props.t("prompt.loading")}
              </div>
            }
          >
            <PromptInput ref={(element) => props.inputRef(element)} onSubmit={() => props.onSubmit()} />
          </Show>
        </Show>
      </div>
    </div>
  )
}
