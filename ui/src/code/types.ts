// Shared types of the code and diff views.

export type SelectionSide = "additions" | "deletions"

/**
 * A range of lines. Line numbers count from 1 in the file version of their side ("additions" is
 * the new version and the only side of a plain file). `start` may be greater than `end`; `endSide`
 * is given only when the end lies on the other side.
 */
export interface SelectedLineRange {
  start: number
  end: number
  side?: SelectionSide
  endSide?: SelectionSide
}

/** A selection as the prompt's context keeps it. */
export interface FileSelection {
  startLine: number
  endLine: number
  startChar: number
  endChar: number
}

/** One file version as the views take it. */
export interface FileVersion {
  name: string
  contents: unknown
  cacheKey?: string
  [key: string]: unknown
}

export function selectionFromLines(range: SelectedLineRange): FileSelection {
  return {
    startLine: Math.min(range.start, range.end),
    endLine: Math.max(range.start, range.end),
    startChar: 0,
    endChar: 0,
  }
}
