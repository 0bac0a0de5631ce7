export type ResizeDirection = "horizontal" | "vertical"
export type ResizeEdge = "start" | "end"

/**
 * Clamps a size to [min, max]. On a narrow window the maximum (often a share of the
 * window) can fall below the minimum; the minimum then wins, as max(min, max).
 */
export function clampSize(size: number, min: number, max: number): number {
  return Math.min(Math.max(size, min), Math.max(min, max))
}

/** The raw size after the pointer moved from `start` to `current`, counted towards the edge. */
export function rawSize(startSize: number, start: number, current: number, edge: ResizeEdge): number {
  const moved = current - start
  return startSize + (edge === "end" ? moved : -moved)
}

/** Whether releasing at this raw size collapses the panel. */
export function shouldCollapse(raw: number, threshold: number | undefined): boolean {
  return threshold !== undefined && threshold > 0 && raw < threshold
}
