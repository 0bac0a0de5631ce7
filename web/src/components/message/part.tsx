import { type Component, Show } from "solid-js"
import { Dynamic } from "solid-js/web"
import type { Message, Part as PartValue } from "../../sdk"
import { ReasoningPartDisplay, TextPartDisplay } from "./text-parts"
import { ToolPartDisplay } from "./tools"

export interface PartProps {
  part: PartValue
  message?: Message
  hideDetails?: boolean
  defaultOpen?: boolean
}

/** The display of each part type; other types draw nothing. */
export const partRenderers: Record<string, Component<PartProps>> = {
  tool: (props) => (
    <ToolPartDisplay
      part={props.part as Extract<PartValue, { type: "tool" }>}
      message={props.message}
      hideDetails={props.hideDetails}
      defaultOpen={props.defaultOpen}
    />
  ),
  text: (props) => <TextPartDisplay part={props.part as Extract<PartValue, { type: "text" }>} />,
  reasoning: (props) => <ReasoningPartDisplay part={props.part as Extract<PartValue, { type: "reasoning" }>} />,
}

export function Part(props: PartProps) {
  const renderer = () => partRenderers[props.part.type]
  return (
    <Show when={renderer()} keyed>
      {(component) => (
        <Dynamic
          component={component}
          part={props.part}
          message={props.message}
          hideDetails={props.hideDetails}
          defaultOpen={props.defaultOpen}
        />
      )}
    </Show>
  )
}
