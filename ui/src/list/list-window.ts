// Which rows of a long grouped list are drawn: those in the scroll area's view plus a margin.
// Every group keeps its element and its header, so sticky headers still stick; the rows a group
// does not draw are stood for by spacers of their height. Rows share one height, measured in
// the page.

export interface WindowGroup {
  /** Whether the group draws a header above its rows. */
  header: boolean
  rows: number
}

/** Sizes in CSS pixels. */
export interface WindowMetrics {
  /** From one row's top to the next's. */
  rowHeight: number
  headerHeight: number
  /** The scroll area's scroll offset and visible height. */
  scrollTop: number
  viewportHeight: number
  /** Rows drawn beyond each edge of the view. */
  overscan: number
}

/** Rows `start` (inclusive) to `end` (exclusive) of a group. */
export interface RowRange {
  start: number
  end: number
}

export const DEFAULT_WINDOW: WindowMetrics = {
  rowHeight: 32,
  headerHeight: 36,
  scrollTop: 0,
  viewportHeight: 0,
  overscan: 8,
}

function headerOf(group: WindowGroup, metrics: WindowMetrics): number {
  return group.header ? metrics.headerHeight : 0
}

/** Each group's top within the scrolled content. */
export function groupTops(groups: readonly WindowGroup[], metrics: WindowMetrics): number[] {
  const tops: number[] = []
  let top = 0
  for (const group of groups) {
    tops.push(top)
    top += headerOf(group, metrics) + group.rows * metrics.rowHeight
  }
  return tops
}

/** The rows each group draws. A group wholly out of view draws none (`start === end`). */
export function windowRanges(groups: readonly WindowGroup[], metrics: WindowMetrics): RowRange[] {
  const tops = groupTops(groups, metrics)
  const pitch = Math.max(1, metrics.rowHeight)
  const viewTop = Math.max(0, metrics.scrollTop)
  const viewBottom = viewTop + Math.max(0, metrics.viewportHeight)
  return groups.map((group, index) => {
    const rowsTop = (tops[index] as number) + headerOf(group, metrics)
    const first = Math.floor((viewTop - rowsTop) / pitch) - metrics.overscan
    const last = Math.ceil((viewBottom - rowsTop) / pitch) + metrics.overscan
    const start = Math.min(group.rows, Math.max(0, first))
    const end = Math.max(start, Math.min(group.rows, last))
    return { start, end }
  })
}

/** The top of a group's row within the scrolled content. */
export function rowTop(groups: readonly WindowGroup[], metrics: WindowMetrics, group: number, row: number): number {
  const shape = groups[group]
  if (!shape) return 0
  return (groupTops(groups, metrics)[group] as number) + headerOf(shape, metrics) + row * metrics.rowHeight
}

/** The whole content's height, as the spacers make it. */
export function contentHeight(groups: readonly WindowGroup[], metrics: WindowMetrics): number {
  return groups.reduce((sum, group) => sum + headerOf(group, metrics) + group.rows * metrics.rowHeight, 0)
}
