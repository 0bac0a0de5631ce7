// SEAMS: small stand-ins for the pieces of the session page that later work provides, with the
// properties the page already passes them: the prompt dock (its permission answers are real; its
// editor is a plain editable area until the prompt editor arrives).

import { Button } from "@larkspan/ui/button"
import { For, Show } from "solid-js"
import type { PermissionRequest, PermissionResponse, QuestionRequest } from "../../sdk"

type Translate = (key: string, params?: Record<string, string | number>) => string

export interface SessionPromptDockProps {
  centered: boolean
  questionRequest: QuestionRequest | undefined
  permissionRequest: PermissionRequest | undefined
  blocked: boolean
  promptReady: boolean
  handoffPrompt: string
  responding: boolean
  onDecide: (response: PermissionResponse) => void
  inputRef: (element: HTMLDivElement) => void
  onSubmit: () => void
  setPromptDockRef: (element: HTMLDivElement) => void
  t: Translate
}

/** Stands for `SessionPromptDock`: a pending permission with its three answers, else an editor. */
export function SessionPromptDock(props: SessionPromptDockProps) {
  return (
    <div
      ref={(element) => props.setPromptDockRef(element)}
      data-component="session-prompt-dock"
      class="shrink-0 px-4 pb-4"
      classList={{ "mx-auto w-full max-w-3xl": props.centered }}
    >
      <Show when={props.permissionRequest}>
        {(request) => (
          <div data-component="tool-part-wrapper" data-permission class="flex flex-col gap-2 rounded-md border p-3">
            <p class="font-medium">{props.t("notification.permission.title")}</p>
            <p class="text-sm">{request().permission}</p>
            <For each={request().patterns}>{(pattern) => <code class="text-xs">{pattern}</code>}</For>
            <div data-slot="permission-actions" class="flex justify-end gap-2">
              <Button variant="ghost" disabled={props.responding} onClick={() => props.onDecide("reject")}>
                {props.t("ui.permission.deny")}
              </Button>
              <Button variant="secondary" disabled={props.responding} onClick={() => props.onDecide("always")}>
                {props.t("ui.permission.allowAlways")}
              </Button>
              <Button variant="primary" disabled={props.responding} onClick={() => props.onDecide("once")}>
                {props.t("ui.permission.allowOnce")}
              </Button>
            </div>
          </div>
        )}
      </Show>
      <Show when={!props.blocked}>
        <div
          ref={(element) => props.inputRef(element)}
          data-component="prompt-input"
          contentEditable
          role="textbox"
          aria-multiline="true"
          class="min-h-16 rounded-md border px-3 py-2 outline-none"
        >
          {props.handoffPrompt}
        </div>
      </Show>
    </div>
  )
}
