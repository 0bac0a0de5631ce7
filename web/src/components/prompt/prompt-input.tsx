// SEAM: stands for the prompt editor, which replaces this file: an editable area with the same
// props (`ref` receives the editable element, `onSubmit` runs when the prompt is sent).

import { type JSX } from "solid-js"

export interface PromptInputProps {
  ref?: (element: HTMLDivElement) => void
  onSubmit?: () => void
  class?: string
}

export function PromptInput(props: PromptInputProps): JSX.Element {
  return (
    <div
      ref={(element) => props.ref?.(element)}
      data-component="prompt-input"
      contentEditable
      role="textbox"
      aria-multiline="true"
      class={props.class ?? "min-h-16 rounded-md border px-3 py-2 outline-none"}
    />
  )
}
