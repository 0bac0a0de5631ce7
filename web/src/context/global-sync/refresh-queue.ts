// Directories waiting for a fresh bootstrap, and a flag asking for a full refresh. One drain runs
// at a time, at most two directories at once, yielding a turn between steps.

export interface RefreshQueue {
  add(directory: string): void
  /** Asks for the global bootstrap before the queued directories. */
  refreshAll(): void
  remove(directory: string): void
  setPaused(paused: boolean): void
  /** Settles when the running drain, if any, has ended. */
  idle(): Promise<void>
  dispose(): void
}

export interface RefreshQueueOptions {
  bootstrapGlobal(): Promise<unknown>
  bootstrapDirectory(directory: string): Promise<unknown>
  /** Runs a function on a later turn of the event loop (default: `setTimeout` 0). */
  schedule?: (run: () => void) => () => void
}

const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0))

export function createRefreshQueue(options: RefreshQueueOptions): RefreshQueue {
  const schedule =
    options.schedule ??
    ((run: () => void) => {
      const timer = setTimeout(run, 0)
      return () => clearTimeout(timer)
    })
  const waiting = new Set<string>()
  let full = false
  let paused = false
  let disposed = false
  let draining: Promise<void> | undefined
  let cancelScheduled: (() => void) | undefined

  const hasWork = () => full || waiting.size > 0

  const kick = () => {
    if (paused || disposed || draining || cancelScheduled) return
    cancelScheduled = schedule(() => {
      cancelScheduled = undefined
      void drain()
    })
  }

  const drain = () => {
    if (draining || paused || disposed) return draining
    draining = (async () => {
      while (!paused && !disposed && hasWork()) {
        if (full) {
          full = false
          await options.bootstrapGlobal().catch(() => {})
        } else {
          const batch = [...waiting].slice(0, 2)
          for (const directory of batch) waiting.delete(directory)
          await Promise.all(batch.map((directory) => options.bootstrapDirectory(directory).catch(() => {})))
        }
        await nextTurn()
      }
    })().finally(() => {
      draining = undefined
      if (hasWork()) kick()
    })
    return draining
  }

  return {
    add(directory) {
      waiting.add(directory)
      kick()
    },
    refreshAll() {
      full = true
      kick()
    },
    remove(directory) {
      waiting.delete(directory)
    },
    setPaused(value) {
      paused = value
      if (!paused && hasWork()) kick()
    },
    idle: () => draining ?? Promise.resolve(),
    dispose() {
      disposed = true
      cancelScheduled?.()
      cancelScheduled = undefined
      waiting.clear()
    },
  }
}
