import { BasicTool } from "@larkspan/ui/basic-tool"
import { Button } from "@larkspan/ui/button"
import { For, Show } from "solid-js"
import type { PermissionRequest, PermissionResponse } from "../../sdk"
import { PermissionFrame } from "../message/tools/permission-frame"
import type { Translate } from "./types"

const DOOM_LOOP = "doom_loop"

/** A pending permission with its patterns and its three answers. */
export function PermissionDock(props: {
  request: PermissionRequest
  responding: boolean
  onDecide: (response: PermissionResponse) => void
  t: Translate
}) {
  const doomLoop = () => props.request.permission === DOOM_LOOP
  return (
    <div data-component="tool-part-wrapper" data-permission="">
      <BasicTool
        icon="checklist"
        trigger={{
          title: props.t("notification.permission.title"),
          subtitle: doomLoop() ? props.t("settings.permissions.tool.doom_loop.title") : props.request.permission,
        }}
        defaultOpen
        forceOpen
        locked
      >
        <ul data-slot="permission-patterns" data-scrollable class="max-h-40 overflow-y-auto">
          <For each={props.request.patterns}>
            {(pattern) => (
              <li>
                <code>{pattern}</code>
              </li>
            )}
          </For>
        </ul>
        <Show when={doomLoop()}>
          <p data-slot="permission-description">{props.t("settings.permissions.tool.doom_loop.description")}</p>
        </Show>
      </BasicTool>
      <div data-component="permission-prompt">
        <div data-slot="permission-actions">
          <Button variant="ghost" size="small" disabled={props.responding} onClick={() => props.onDecide("reject")}>
            {props.t("ui.permission.deny")}
          </Button>
          <Button variant="secondary" size="small" disabled={props.responding} onClick={() => props.onDecide("always")}>
            {props.t("ui.permission.allowAlways")}
          </Button>
          <Button variant="primary" size="small" disabled={props.responding} onClick={() => props.onDecide("once")}>
            {props.t("ui.permission.allowOnce")}
          </Button>
        </div>
      </div>
      <PermissionFrame />
    </div>
  )
}
