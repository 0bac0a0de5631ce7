// Which session rows of one sidebar list are drawn, and where a row that is not drawn would sit.
// Rows share one pitch; the list's padding stands for the rows it does not draw. Positions are in
// the scroll area's content, in CSS pixels.

import type { RowRange } from "@larkspan/ui/list/list-window"

/** From one row's top to the next's: a 32 px row and the list's 2 px gap, until measured. */
export const DEFAULT_ROW_PITCH = 34
/** Rows drawn beyond each edge of the view, so that a short scroll or Tab finds them ready. */
export const ROW_OVERSCAN = 10

export interface RowWindowInput {
  count: number
  pitch: number
  /** The list's top within the scroll area's content; infinite while it is not measured. */
  listTop: number
  /** The scroll area's scroll offset and visible height. */
  viewTop: number
  viewHeight: number
  overscan?: number
}

/**
 * The rows to draw: those the view shows, plus the overscan beyond each edge of the view. A list
 * wholly outside the view and its margin draws none, so the lists below a long one cost nothing
 * until they come near.
 */
export function rowWindow(input: RowWindowInput): RowRange {
  const pitch = Math.max(1, input.pitch)
  const overscan = input.overscan ?? ROW_OVERSCAN
  const top = input.viewTop - input.listTop
  const bottom = top + Math.max(0, input.viewHeight)
  const first = Math.floor(top / pitch) - overscan
  const last = Math.ceil(bottom / pitch) + overscan
  const start = Math.min(input.count, Math.max(0, first))
  const end = Math.max(start, Math.min(input.count, last))
  return { start, end }
}

/** The space the padding keeps above and below the drawn rows. */
export function rowPadding(count: number, range: RowRange, pitch: number) {
  return { top: range.start * pitch, bottom: Math.max(0, count - range.end) * pitch }
}

/**
 * The scroll offset that brings a box into view by the smallest movement; undefined when it is
 * wholly in view already.
 */
export function revealScrollTop(box: { top: number; height: number }, viewTop: number, viewHeight: number): number | undefined {
  const bottom = box.top + box.height
  if (box.top >= viewTop && bottom <= viewTop + viewHeight) return undefined
  // A box taller than the view shows its top.
  if (box.top < viewTop || box.height > viewHeight) return Math.max(0, box.top)
  return Math.max(0, bottom - viewHeight)
}

/** Where a list sits in the scroll area's content, and the pitch of its rows. */
export interface ListPlace {
  top: number
  pitch: number
}

/**
 * Measures a list's top in the scroller's content and its rows' pitch (from the first two drawn
 * rows; `pitch` when fewer are drawn). Reads layout: call it where layout is done already.
 */
export function measurePlace(list: HTMLElement, scroller: HTMLElement, pitch: number): ListPlace {
  const top = list.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop
  const [first, second] = list.children
  const measured = first && second ? second.getBoundingClientRect().top - first.getBoundingClientRect().top : 0
  return { top, pitch: measured > 0 && Math.abs(measured - pitch) > 0.5 ? measured : pitch }
}
