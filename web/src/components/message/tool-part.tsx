// SEAM: the tool renderers come later (one per tool, with diffs, terminals and sub-agent views).
// Until then every tool call shows this generic card: name, title, status, input and output.

import { Icon } from "@larkspan/ui/icon"
import { Spinner } from "@larkspan/ui/spinner"
import { createMemo, Match, Show, Switch } from "solid-js"
import type { Message, ToolPart } from "../../sdk"
import { useData } from "../timeline/data"
import { relativizeProjectPaths } from "./relativize"

export function ToolPartDisplay(props: { part: ToolPart; message?: Message; hideDetails?: boolean; defaultOpen?: boolean }) {
  const data = useData()
  const state = () => props.part.state
  const title = createMemo(() => {
    const current = state()
    const text = "title" in current && current.title ? current.title : ""
    return relativizeProjectPaths(text, data.directory)
  })
  const input = createMemo(() => JSON.stringify(state().input ?? {}, null, 2))
  const output = createMemo(() => {
    const current = state()
    if (current.status === "completed") return relativizeProjectPaths(current.output, data.directory)
    if (current.status === "error") return current.error
    return ""
  })
  return (
    <details
      data-component="tool-part"
      data-tool={props.part.tool}
      data-status={state().status}
      open={props.defaultOpen}
      class="rounded-md border border-(--border-weak-base) text-sm"
    >
      <summary class="flex cursor-pointer items-center gap-2 px-2 py-1">
        <Switch fallback={<Icon name="check-small" size="small" />}>
          <Match when={state().status === "pending" || state().status === "running"}>
            <Spinner class="size-3" />
          </Match>
          <Match when={state().status === "error"}>
            <Icon name="circle-x" size="small" />
          </Match>
        </Switch>
        <span data-slot="tool-part-name" class="font-medium">
          {props.part.tool}
        </span>
        <span data-slot="tool-part-title" class="truncate text-(--text-weak)">
          {title()}
        </span>
      </summary>
      <Show when={!props.hideDetails}>
        <pre
          data-slot="tool-part-input"
          data-scrollable
          class="max-h-40 overflow-auto px-2 py-1 text-xs whitespace-pre-wrap text-(--text-weak)"
        >
          {input()}
        </pre>
        <Show when={output()}>
          <pre
            data-slot="tool-part-output"
            data-scrollable
            class="max-h-60 overflow-auto border-t border-(--border-weak-base) px-2 py-1 text-xs whitespace-pre-wrap"
            classList={{ "error-card": state().status === "error" }}
          >
            {output()}
          </pre>
        </Show>
      </Show>
    </details>
  )
}
