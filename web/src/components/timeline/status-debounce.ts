// The status line of a working turn changes at most every 2,500 ms, so that a burst of tool calls
// does not make it flicker. Timers are the page's; tests drive them with fake timers.

export const STATUS_DEBOUNCE_MS = 2500

export interface StatusDebounce {
  /** Feed the current status; `read` gives the status at the moment a held change is shown. */
  update(current: string): void
  dispose(): void
}

/**
 * Starts with `initial` shown. A new non-empty status replaces the shown one at once when the
 * last change is 2,500 ms or more ago; otherwise the newest status is shown when 2,500 ms have
 * passed since the last change. An empty status never starts a change.
 */
export function createStatusDebounce(options: {
  initial: string
  read: () => string
  show: (status: string) => void
  now?: () => number
}): StatusDebounce {
  const now = options.now ?? Date.now
  let shown = options.initial
  let lastChange = now()
  let timer: ReturnType<typeof setTimeout> | undefined

  const apply = (status: string) => {
    shown = status
    lastChange = now()
    options.show(status)
  }

  return {
    update(current) {
      if (!current || current === shown) return
      const since = now() - lastChange
      if (since >= STATUS_DEBOUNCE_MS) {
        clearTimeout(timer)
        timer = undefined
        return apply(current)
      }
      clearTimeout(timer)
      timer = setTimeout(() => {
        timer = undefined
        const latest = options.read()
        if (latest !== shown) apply(latest)
      }, STATUS_DEBOUNCE_MS - since)
    },
    dispose() {
      clearTimeout(timer)
    },
  }
}
