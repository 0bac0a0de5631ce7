// A marker beside commented lines that can open a popover. The caller places it (`top`); an anchor
// without a place is invisible and cannot be clicked.

import { type JSX, Show } from "solid-js"
import { Icon } from "../icon"

export interface LineCommentAnchorProps {
  id?: string
  top?: number
  open?: boolean
  variant?: "default" | "editor"
  class?: string
  popoverClass?: string
  onMouseEnter?: (event: MouseEvent) => void
  onClick?: (event: MouseEvent) => void
  onPopoverFocusOut?: (event: FocusEvent) => void
  children?: JSX.Element
}

export function LineCommentAnchor(props: LineCommentAnchorProps) {
  const placed = () => props.top !== undefined
  return (
    <div
      data-component="line-comment"
      data-variant={props.variant ?? "default"}
      data-comment-id={props.id}
      data-open={props.open ? "" : undefined}
      class={props.class}
      style={{
        top: `${props.top ?? 0}px`,
        opacity: placed() ? 1 : 0,
        "pointer-events": placed() ? undefined : "none",
      }}
    >
      <button
        type="button"
        data-slot="line-comment-button"
        onMouseEnter={(event) => props.onMouseEnter?.(event)}
        onClick={(event) => props.onClick?.(event)}
      >
        <Icon name="comment" size="small" />
      </button>
      <Show when={props.open}>
        <div
          data-slot="line-comment-popover"
          class={props.popoverClass}
          onFocusOut={(event) => props.onPopoverFocusOut?.(event)}
        >
          {props.children}
        </div>
      </Show>
    </div>
  )
}
