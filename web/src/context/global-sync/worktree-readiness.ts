// Whether a newly created worktree is ready: set pending by whoever creates it, settled by the
// "worktree.ready" and "worktree.failed" events, awaited before a prompt is sent to it.

export type WorktreeState = { status: "pending" } | { status: "ready" } | { status: "failed"; message: string }

function keyOf(directory: string): string {
  return directory.replace(/[/\\]+$/, "")
}

export function createWorktreeReadiness() {
  const states = new Map<string, WorktreeState>()
  const waiters = new Map<string, { promise: Promise<WorktreeState>; resolve: (state: WorktreeState) => void }>()

  const settle = (directory: string, state: WorktreeState) => {
    const key = keyOf(directory)
    states.set(key, state)
    const waiter = waiters.get(key)
    if (waiter) {
      waiters.delete(key)
      waiter.resolve(state)
    }
  }

  return {
    get: (directory: string): WorktreeState | undefined => states.get(keyOf(directory)),
    /** Marks the directory pending unless it is already settled. */
    pending(directory: string) {
      const key = keyOf(directory)
      const state = states.get(key)
      if (state && state.status !== "pending") return
      states.set(key, { status: "pending" })
    },
    ready: (directory: string) => settle(directory, { status: "ready" }),
    failed: (directory: string, message: string) => settle(directory, { status: "failed", message }),
    /** The settled state at once, or the directory's one waiter. */
    wait(directory: string): Promise<WorktreeState> {
      const key = keyOf(directory)
      const state = states.get(key)
      if (state && state.status !== "pending") return Promise.resolve(state)
      let waiter = waiters.get(key)
      if (!waiter) {
        let resolve!: (state: WorktreeState) => void
        const promise = new Promise<WorktreeState>((done) => (resolve = done))
        waiter = { promise, resolve }
        waiters.set(key, waiter)
      }
      return waiter.promise
    },
  }
}

export type WorktreeReadiness = ReturnType<typeof createWorktreeReadiness>

/** The application's one registry. */
export const worktreeReadiness = createWorktreeReadiness()
