import { createMemo, For, Show } from "solid-js"
import { highlightSegments, type MentionRange } from "./highlight-ranges"

/** The user's text with file and agent mentions marked in place. */
export function HighlightedText(props: { text: string; ranges: readonly MentionRange[] }) {
  const segments = createMemo(() => highlightSegments(props.text, props.ranges))
  return (
    <For each={segments()}>
      {(segment) => (
        <Show when={segment.kind} fallback={segment.text}>
          {(kind) => (
            <span data-highlight={kind()} class="rounded-sm font-medium text-(--text-interactive-base)">
              {segment.text}
            </span>
          )}
        </Show>
      )}
    </For>
  )
}
