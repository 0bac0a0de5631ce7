// Writing a new comment on a range of lines.

import { onCleanup, onMount, splitProps } from "solid-js"
import { Button } from "../button"
import { isComposing } from "../code/composing"
import { useI18n } from "../context/i18n"
import { LineCommentAnchor, type LineCommentAnchorProps } from "./line-comment-anchor"

export interface LineCommentEditorProps extends Omit<LineCommentAnchorProps, "variant" | "children" | "open"> {
  value: string
  selection: string
  onInput: (text: string) => void
  onCancel: () => void
  onSubmit: (text: string) => void
  placeholder?: string
  rows?: number
  autofocus?: boolean
  cancelLabel?: string
  submitLabel?: string
}

/** What a submit sends: the trimmed text, or nothing when it is blank. */
export function submittedText(value: string): string | undefined {
  const text = value.trim()
  return text.length > 0 ? text : undefined
}

export function LineCommentEditor(props: LineCommentEditorProps) {
  const i18n = useI18n()
  const [local, anchor] = splitProps(props, [
    "value",
    "selection",
    "onInput",
    "onCancel",
    "onSubmit",
    "placeholder",
    "rows",
    "autofocus",
    "cancelLabel",
    "submitLabel",
    "onClick",
  ])
  let textarea: HTMLTextAreaElement | undefined

  const submit = () => {
    const text = submittedText(local.value)
    if (text !== undefined) local.onSubmit(text)
  }

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault()
      event.stopPropagation()
      local.onCancel()
      return
    }
    if (event.key === "Enter" && !event.shiftKey) {
      if (isComposing(event)) return
      event.preventDefault()
      event.stopPropagation()
      submit()
    }
  }

  onMount(() => {
    if (local.autofocus === false) return
    const frame = requestAnimationFrame(() => textarea?.focus())
    onCleanup(() => cancelAnimationFrame(frame))
  })

  return (
    <LineCommentAnchor
      {...anchor}
      open
      variant="editor"
      onClick={(event) => {
        textarea?.focus()
        local.onClick?.(event)
      }}
    >
      <div data-slot="line-comment-editor">
        <textarea
          ref={textarea}
          data-slot="line-comment-textarea"
          rows={local.rows ?? 3}
          placeholder={local.placeholder ?? i18n.t("ui.lineComment.placeholder")}
          value={local.value}
          onInput={(event) => local.onInput(event.currentTarget.value)}
          onKeyDown={onKeyDown}
        />
        <div data-slot="line-comment-actions">
          <div data-slot="line-comment-editor-label">
            {i18n.t("ui.lineComment.editorLabel.prefix")}
            {local.selection}
            {i18n.t("ui.lineComment.editorLabel.suffix")}
          </div>
          <Button size="small" variant="ghost" onClick={() => local.onCancel()}>
            {local.cancelLabel ?? i18n.t("ui.common.cancel")}
          </Button>
          <Button size="small" variant="primary" disabled={submittedText(local.value) === undefined} onClick={submit}>
            {local.submitLabel ?? i18n.t("ui.lineComment.submit")}
          </Button>
        </div>
      </div>
    </LineCommentAnchor>
  )
}
