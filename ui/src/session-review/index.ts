export {
  changeBadge,
  commentPreview,
  dataUrl,
  dataUrlFromValue,
  diffId,
  getExtension,
  initialOpen,
  isAudioFile,
  isImageFile,
  normalizeMimeType,
  type ReviewDiff,
  selectionLabel,
  splitReviewPath,
} from "./helpers"
export { SessionReview, type SessionReviewProps } from "./session-review"
export type { ReviewComment, ReviewLineComment } from "./types"
