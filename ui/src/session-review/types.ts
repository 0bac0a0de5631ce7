// The review's shared types: comments as the session holds them and the review-wide line state.

import type { SelectedLineRange } from "../code/types"

export interface ReviewComment {
  id: string
  file: string
  selection: SelectedLineRange
  comment: string
}

/** What a submitted comment hands to the caller. */
export interface ReviewLineComment {
  file: string
  selection: SelectedLineRange
  comment: string
  preview?: string
}

export interface ReviewState {
  /** The highlighted range. */
  selected?: { file: string; range: SelectedLineRange }
  /** The range the comment editor is open on. */
  commenting?: { file: string; range: SelectedLineRange }
  /** The comment whose popover is open. */
  opened?: { file: string; id: string }
  draft?: string
}
