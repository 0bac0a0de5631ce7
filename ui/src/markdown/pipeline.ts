// The steps that turn converted Markdown into what the page shows (typesetting, highlighting,
// sanitising). Loaded on the first document, since their libraries are large and a page that
// shows no Markdown needs none of them.

export { highlightCodeBlocks } from "./highlight-blocks"
export { renderMathExpressions } from "./math"
export { renderBlocks } from "./render-blocks"
