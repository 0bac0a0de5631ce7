// Retrying of requests whose failure is the network's, not the server's answer.

const TRANSIENT = [
  "load failed",
  "network connection was lost",
  "network request failed",
  "failed to fetch",
  "econnreset",
  "econnrefused",
  "etimedout",
  "socket hang up",
]

export const RETRY_ATTEMPTS = 3
const RETRY_BASE_MS = 500
const RETRY_MAX_MS = 10_000

function textOf(error: unknown): string {
  if (error && typeof error === "object" && typeof (error as { message?: unknown }).message === "string") {
    return (error as { message: string }).message
  }
  if (typeof error === "string") return error
  try {
    return typeof error === "object" ? JSON.stringify(error) : String(error)
  } catch {
    return String(error)
  }
}

export function isTransientError(error: unknown): boolean {
  const text = textOf(error).toLowerCase()
  return TRANSIENT.some((fragment) => text.includes(fragment))
}

export interface RetryOptions {
  sleep?: (ms: number) => Promise<void>
}

const defaultSleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms))

/** Runs `task` up to three times while it fails transiently, waiting 500 ms and then 1,000 ms. */
export async function retry<T>(task: () => Promise<T>, options: RetryOptions = {}): Promise<T> {
  const sleep = options.sleep ?? defaultSleep
  for (let attempt = 0; ; attempt++) {
    try {
      return await task()
    } catch (error) {
      if (attempt >= RETRY_ATTEMPTS - 1 || !isTransientError(error)) throw error
      await sleep(Math.min(RETRY_BASE_MS * 2 ** attempt, RETRY_MAX_MS))
    }
  }
}
