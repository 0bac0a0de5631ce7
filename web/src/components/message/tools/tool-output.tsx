import { Markdown } from "@larkspan/ui/markdown"
import { Show } from "solid-js"

/** A Markdown body in the scrollable output area. */
export function ToolOutput(props: { text: string | undefined }) {
  return (
    <Show when={props.text}>
      <div data-component="tool-output" data-scrollable>
        <Markdown text={props.text ?? ""} />
      </div>
    </Show>
  )
}
