// The two worker pools of the page: one for the split style (word-level changes) and one for
// every other style. Each starts two module workers from the renderer's packed worker script.

import { WorkerPoolManager } from "@pierre/diffs/worker"
import workerUrl from "@pierre/diffs/worker/worker.js?worker&url"
import type { DiffStyle } from "./options"
import { registerFerncastTheme, THEME_NAME } from "./theme"

export type LineDiffType = "word-alt" | "none"

const pools = new Map<LineDiffType, WorkerPoolManager>()

export function workerFactory(): Worker {
  return new Worker(workerUrl, { type: "module", name: "code-highlighter" })
}

export function createPool(lineDiffType: LineDiffType): WorkerPoolManager {
  registerFerncastTheme()
  const pool = new WorkerPoolManager(
    { workerFactory, poolSize: 2 },
    { theme: THEME_NAME, lineDiffType, maxLineDiffLength: 1000, tokenizeMaxLineLength: 1000 },
  )
  void pool.initialize().catch((error: unknown) => console.error("code highlighter workers failed to start", error))
  return pool
}

/** The page's pool for a diff style, made on first use; none outside a window. */
export function getWorkerPool(diffStyle?: DiffStyle): WorkerPoolManager | undefined {
  if (typeof window === "undefined" || typeof Worker === "undefined") return undefined
  const kind: LineDiffType = diffStyle === "split" ? "word-alt" : "none"
  let pool = pools.get(kind)
  if (!pool) {
    pool = createPool(kind)
    pools.set(kind, pool)
  }
  return pool
}

/**
 * Starts the page's pool for a diff style once the page is idle, before a view needs it: a view's
 * first rows wait for the highlighter the pool loads. Returns a function that cancels the wait.
 */
export function warmWorkerPool(diffStyle?: DiffStyle): () => void {
  if (typeof window === "undefined") return () => {}
  const start = () => void getWorkerPool(diffStyle)
  if (typeof window.requestIdleCallback === "function") {
    const id = window.requestIdleCallback(start, { timeout: 2_000 })
    return () => window.cancelIdleCallback(id)
  }
  const id = window.setTimeout(start, 500)
  return () => window.clearTimeout(id)
}
