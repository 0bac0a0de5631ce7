// The file tree as one flat list of rows: every listed entry of an open directory follows its
// directory, so that only the rows in view need to be drawn. Plain data, no reactive owners: a
// folder of thousands of entries costs one array of paths until its rows scroll into view.

import { windowRanges } from "@larkspan/ui/list/list-window"

export interface TreeShape {
  /** The listed children of a directory, in the listing's order. */
  childPaths(dir: string): readonly string[]
  /** The directories shown open. */
  expanded: ReadonlySet<string>
}

export interface TreeRow {
  path: string
  /** The nesting level the row is indented by. */
  level: number
  /** The open directories the row sits in, outermost first, below the tree's root. */
  ancestors: readonly string[]
}

export interface FlatTree {
  rows: TreeRow[]
  /** Each row's index by path. */
  index: Map<string, number>
  /**
   * For the root and each open directory reached from it, the depth of its deepest open
   * descendant (its own depth when none of its subdirectories is open). The root has `level`.
   */
  depths: Map<string, number>
  /** The root and the open directories reached from it, which want their listings. */
  open: string[]
}

export function flattenTree(shape: TreeShape, root: string, level = 0): FlatTree {
  const rows: TreeRow[] = []
  const index = new Map<string, number>()
  const depths = new Map<string, number>()
  const open: string[] = []
  const visit = (dir: string, depth: number, ancestors: readonly string[]): number => {
    open.push(dir)
    let deepest = depth
    const inside = depth === level ? ancestors : [...ancestors, dir]
    for (const path of shape.childPaths(dir)) {
      index.set(path, rows.length)
      rows.push({ path, level: depth, ancestors: inside })
      if (shape.expanded.has(path) && !depths.has(path)) deepest = Math.max(deepest, visit(path, depth + 1, inside))
    }
    depths.set(dir, deepest)
    return deepest
  }
  visit(root, level, [])
  return { rows, index, depths, open }
}

/** Sizes in CSS pixels. */
export interface TreeViewport {
  /** The scroll area's offset and visible height. */
  scrollTop: number
  viewportHeight: number
  /** Where the tree's first row sits inside the scroll area's content. */
  offset: number
}

/** The rows to draw, `start` inclusive to `end` exclusive: those in view plus `overscan` each side. */
export function visibleRows(count: number, viewport: TreeViewport, pitch: number, overscan: number) {
  const [range] = windowRanges([{ header: false, rows: count }], {
    rowHeight: pitch,
    headerHeight: 0,
    scrollTop: viewport.scrollTop - viewport.offset,
    viewportHeight: viewport.viewportHeight + Math.min(0, viewport.scrollTop - viewport.offset),
    overscan,
  })
  return range ?? { start: 0, end: 0 }
}
