// Sends that wait for their new worktree, by session id, so that any editor of the session can
// stop one; and the wait itself (ready, failed, aborted or five minutes).

import type { WorktreeReadiness } from "../../context/global-sync/worktree-readiness"

export const WORKTREE_WAIT_MS = 300_000

export interface PendingWait {
  abort(): void
  cleanup(): void
}

/** Shared by every prompt editor. */
export const pendingWorktreeWaits = new Map<string, PendingWait>()

export type WaitOutcome = "go" | "aborted"

export async function waitForWorktree(input: {
  readiness: Pick<WorktreeReadiness, "get" | "wait">
  directory: string
  sessionID: string
  /** Runs only when the send must wait: marks the session busy. */
  onWait: () => void
  /** Undoes what the send did so far; run by the stop action. */
  cleanup: () => void
  stillPreparing: string
  waits?: Map<string, PendingWait>
  timeoutMs?: number
}): Promise<WaitOutcome> {
  const waits = input.waits ?? pendingWorktreeWaits
  if (input.readiness.get(input.directory)?.status !== "pending") return "go"
  input.onWait()
  let timer: ReturnType<typeof setTimeout> | undefined
  let abort!: () => void
  const aborted = new Promise<"aborted">((resolve) => (abort = () => resolve("aborted")))
  const entry: PendingWait = { abort, cleanup: input.cleanup }
  waits.set(input.sessionID, entry)
  try {
    const outcome = await Promise.race([
      input.readiness.wait(input.directory),
      aborted,
      new Promise<"timeout">((resolve) => (timer = setTimeout(() => resolve("timeout"), input.timeoutMs ?? WORKTREE_WAIT_MS))),
    ])
    if (outcome === "aborted") return "aborted"
    if (outcome === "timeout") throw new Error(input.stillPreparing)
    if (outcome.status === "failed") throw new Error(outcome.message)
    return "go"
  } finally {
    clearTimeout(timer)
    if (waits.get(input.sessionID) === entry) waits.delete(input.sessionID)
  }
}
