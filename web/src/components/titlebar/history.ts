// The title bar's own back and forward history: the paths this window has shown, at most 100.

export const HISTORY_LIMIT = 100

export interface NavigationHistory {
  stack: string[]
  index: number
  action?: "back" | "forward"
}

export const emptyHistory = (): NavigationHistory => ({ stack: [], index: -1 })

/** Drops the oldest entries beyond the limit; the index moves down with them, never below 0. */
export function trimHistory(history: NavigationHistory, limit = HISTORY_LIMIT): NavigationHistory {
  const excess = history.stack.length - limit
  if (excess <= 0) return history
  return { ...history, stack: history.stack.slice(excess), index: Math.max(0, history.index - excess) }
}

/** Discards the forward entries and appends the path as the current one. */
export function pushPath(history: NavigationHistory, path: string): NavigationHistory {
  const stack = [...history.stack.slice(0, history.index + 1), path]
  return trimHistory({ stack, index: stack.length - 1 })
}

/** The history after the route showed `path`. */
export function applyPath(history: NavigationHistory, path: string): NavigationHistory {
  if (history.stack.length === 0) {
    const stack = path === "/" ? ["/"] : ["/", path]
    return { stack, index: stack.length - 1 }
  }
  if (history.stack[history.index] === path || history.action) return { stack: history.stack, index: history.index }
  return pushPath(history, path)
}

/** The history and path of going back; none at the start. */
export function backPath(history: NavigationHistory): { history: NavigationHistory; path: string } | undefined {
  if (history.index <= 0) return undefined
  const index = history.index - 1
  return { history: { ...history, index, action: "back" }, path: history.stack[index]! }
}

/** The history and path of going forward; none at the end. */
export function forwardPath(history: NavigationHistory): { history: NavigationHistory; path: string } | undefined {
  if (history.index >= history.stack.length - 1) return undefined
  const index = history.index + 1
  return { history: { ...history, index, action: "forward" }, path: history.stack[index]! }
}
