// `checkServerHealth`: one server's health, within 3 seconds for all attempts, never throwing.

import { createFerncastClient, type FetchLike } from "../sdk"

export interface HealthResult {
  healthy: boolean
  version?: string
}

export const HEALTH_TIME_LIMIT = 3_000
const ATTEMPTS = 3
const RETRYABLE_MESSAGE = /network|fetch|econnreset|econnrefused|enotfound|timedout/i

/** A network failure worth another attempt: an error object, not an abort or time-out. */
export function isRetryable(error: unknown): boolean {
  if (typeof error !== "object" || error === null) return false
  const { name, message } = error as { name?: unknown; message?: unknown }
  if (typeof message !== "string" && typeof name !== "string") return false
  if (name === "AbortError" || name === "TimeoutError") return false
  return error instanceof TypeError || name === "TypeError" || RETRYABLE_MESSAGE.test(String(message ?? ""))
}

function pause(ms: number, signal: AbortSignal): Promise<boolean> {
  return new Promise((resolve) => {
    if (signal.aborted) return resolve(false)
    const done = (completed: boolean) => {
      clearTimeout(timer)
      signal.removeEventListener("abort", cut)
      resolve(completed)
    }
    const cut = () => done(false)
    const timer = setTimeout(() => done(true), ms)
    signal.addEventListener("abort", cut, { once: true })
  })
}

/**
 * GET "/global/health": healthy only when the body's `healthy` is exactly true. Network failures
 * are tried again after 100 and 200 ms; an HTTP error status or any other failure is not.
 */
export async function checkServerHealth(url: string, fetch: FetchLike): Promise<HealthResult> {
  const controller = new AbortController()
  const limit = setTimeout(() => controller.abort(new DOMException("Health check timed out", "TimeoutError")), HEALTH_TIME_LIMIT)
  const client = createFerncastClient({ baseUrl: url, fetch, signal: controller.signal })
  const limitStruck = new Promise<undefined>((resolve) =>
    controller.signal.addEventListener("abort", () => resolve(undefined), { once: true }),
  )
  try {
    for (let attempt = 0; attempt < ATTEMPTS; attempt++) {
      if (attempt > 0 && !(await pause(100 * attempt, controller.signal))) break
      // The limit holds even where a fetch does not honour its abort signal.
      const result = await Promise.race([client.global.health(), limitStruck])
      if (result === undefined) break
      if (result.error === undefined) {
        const body = result.data as { healthy?: unknown; version?: unknown } | undefined
        if (body?.healthy !== true) return { healthy: false }
        return { healthy: true, version: typeof body.version === "string" ? body.version : undefined }
      }
      if (result.response) return { healthy: false }
      if (controller.signal.aborted || !isRetryable(result.error)) break
    }
    return { healthy: false }
  } catch {
    return { healthy: false }
  } finally {
    clearTimeout(limit)
  }
}
