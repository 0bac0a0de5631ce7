// Which session rows of one sidebar list are drawn, and where a row that is not drawn would sit.
// A list is one group of the kit's window: rows of one pitch, the undrawn ones stood for by the
// list's padding. Positions are in the scroll area's content, in CSS pixels.

import { type RowRange, windowRanges } from "@larkspan/ui/list/list-window"

/** From one row's top to the next's: a 32 px row and the list's 2 px gap, until measured. */
export const DEFAULT_ROW_PITCH = 34
/** Rows drawn beyond each edge of the view, so that a short scroll or Tab finds them ready. */
export const ROW_OVERSCAN = 10

export interface RowWindowInput {
  count: number
  pitch: number
  /** The list's top within the scroll area's content. */
  listTop: number
  /** The scroll area's scroll offset and visible height. */
  viewTop: number
  viewHeight: number
  overscan?: number
}

/** The rows to draw: those the view shows, plus the overscan on each side. */
export function rowWindow(input: RowWindowInput): RowRange {
  const top = input.viewTop - input.listTop
  const bottom = top + Math.max(0, input.viewHeight)
  // The kit's window starts its view at the list's top at the earliest; a list below the view
  // sees an empty view there, so it draws only the overscan's first rows.
  const from = Math.max(0, top)
  const [range] = windowRanges([{ header: false, rows: input.count }], {
    rowHeight: input.pitch,
    headerHeight: 0,
    scrollTop: from,
    viewportHeight: Math.max(0, bottom - from),
    overscan: input.overscan ?? ROW_OVERSCAN,
  })
  return range ?? { start: 0, end: 0 }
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
