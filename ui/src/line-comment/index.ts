export { LineComment, type LineCommentProps } from "./line-comment"
export { LineCommentAnchor, type LineCommentAnchorProps } from "./line-comment-anchor"
export { LineCommentEditor, type LineCommentEditorProps } from "./line-comment-editor"
