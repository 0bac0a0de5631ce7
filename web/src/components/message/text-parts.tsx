import { Markdown } from "@larkspan/ui/markdown"
import { createMemo, Show } from "solid-js"
import type { ReasoningPart, TextPart } from "../../sdk"
import { useData } from "../timeline/data"
import { CopyButton } from "./copy-button"
import { relativizeProjectPaths } from "./relativize"
import { createThrottledValue } from "./throttle"

/** An answer text as Markdown, at most ten renders a second while it streams. */
export function TextPartDisplay(props: { part: TextPart }) {
  const data = useData()
  const text = createMemo(() => relativizeProjectPaths((props.part.text ?? "").trim(), data.directory))
  const shown = createThrottledValue(text)
  return (
    <Show when={shown()}>
      <div data-component="text-part">
        <Markdown data-slot="text-part-body" text={shown()} cacheKey={props.part.id} />
        <CopyButton slot="text-part-copy-wrapper" text={text} />
      </div>
    </Show>
  )
}

/** The agent's reasoning as Markdown, throttled like an answer. */
export function ReasoningPartDisplay(props: { part: ReasoningPart }) {
  const text = createMemo(() => (props.part.text ?? "").trim())
  const shown = createThrottledValue(text)
  return (
    <Show when={shown()}>
      <div data-component="reasoning-part">
        <Markdown text={shown()} cacheKey={props.part.id} />
      </div>
    </Show>
  )
}
