// A comment on a range of lines, read-only, in the anchor's popover.

import { splitProps } from "solid-js"
import { useI18n } from "../context/i18n"
import { LineCommentAnchor, type LineCommentAnchorProps } from "./line-comment-anchor"

export interface LineCommentProps extends Omit<LineCommentAnchorProps, "variant" | "children"> {
  comment: string
  /** The label of the commented lines. */
  selection: string
}

export function LineComment(props: LineCommentProps) {
  const i18n = useI18n()
  const [local, anchor] = splitProps(props, ["comment", "selection"])
  return (
    <LineCommentAnchor {...anchor} variant="default">
      <div data-slot="line-comment-content">
        <div data-slot="line-comment-text">{local.comment}</div>
        <div data-slot="line-comment-label">
          {i18n.t("ui.lineComment.label.prefix")}
          {local.selection}
          {i18n.t("ui.lineComment.label.suffix")}
        </div>
      </div>
    </LineCommentAnchor>
  )
}
