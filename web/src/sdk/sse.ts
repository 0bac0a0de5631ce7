// The server-sent event stream reader of the client's event-stream operations:
// HTML event-stream framing, JSON data, reconnection with back-off and "Last-Event-ID".
//
// What the stream's items mean, the queue and the batching are the consumer's (the
// `GlobalSDK` context); this module only turns the HTTP stream into a sequence of parsed values.

/** Base reconnection delay, until the server sends a "retry:" field. */
export const SSE_DEFAULT_RETRY_DELAY = 3_000
/** Upper bound of every reconnection delay. */
export const SSE_MAX_RETRY_DELAY = 30_000

export interface StreamEvent<D> {
  data: D
  event?: string
  id?: string
}

export interface StreamOptions<D = unknown> {
  signal?: AbortSignal
  headers?: HeadersInit
  /** Called with every event passed on, before it is yielded. */
  onSseEvent?: (event: StreamEvent<D>) => void
  /** Called with every failure that leads to a reconnection. */
  onSseError?: (error: unknown) => void
  /** Base delay in milliseconds (default 3,000). */
  sseDefaultRetryDelay?: number
  /** Cap of the delay in milliseconds (default 30,000). */
  sseMaxRetryDelay?: number
  /** Give up after this many failures (default: never). */
  sseMaxRetryAttempts?: number
  /** Waiting between attempts; tests pass their own. */
  sleep?: (ms: number, signal: AbortSignal) => Promise<void>
  /**
   * Reopen a stream that the server ended normally, after the same wait as a failure (default
   * off). Only the caller's abort ends the stream then.
   */
  reopenOnEnd?: boolean
  /** Start the back-off again from its first step after a connection that delivered events (default off). */
  resetBackoffOnEvents?: boolean
  /** Called when a response has been accepted; `reconnect` is false only for the first attempt. */
  onSseOpen?: (info: { reconnect: boolean }) => void
}

export interface StreamResult<D> {
  stream: AsyncGenerator<D, void, unknown>
}

/** The parsed form of one event block. */
export interface ParsedEvent {
  data?: string
  event?: string
  id?: string
  retry?: number
}

/**
 * Incremental event-stream parser: feed it decoded text, take complete events out.
 * CR LF and lone CR count as LF; events end at an empty line; blanks after the colon are dropped.
 *
 * Each push looks only at its own text: the unfinished block grows by concatenation and is read
 * once when it ends, so one event of many megabytes in small chunks costs time linear in its size.
 */
export class EventStreamParser {
  /** The unfinished block, line ends already made LF. */
  private block = ""
  /** The unfinished block ends with LF (kept apart: reading a long concatenated string flattens it). */
  private blockEndsWithLF = false
  /** The last text ended with CR: an LF at the start of the next text belongs to it. */
  private afterCR = false

  push(text: string): ParsedEvent[] {
    const chunk = this.normalize(text)
    const events: ParsedEvent[] = []
    let start = 0
    // An empty line whose first LF ended the previous text.
    if (this.blockEndsWithLF && chunk.startsWith("\n")) {
      events.push(parseBlock(this.block.slice(0, -1)))
      this.block = ""
      start = 1
    }
    let end: number
    while ((end = chunk.indexOf("\n\n", start)) !== -1) {
      events.push(parseBlock(this.block + chunk.slice(start, end)))
      this.block = ""
      start = end + 2
    }
    if (start < chunk.length) {
      this.block += start === 0 ? chunk : chunk.slice(start)
      this.blockEndsWithLF = chunk.endsWith("\n")
    } else if (start > 0) {
      this.blockEndsWithLF = false
    }
    return events
  }

  /** The text with CR LF and lone CR made LF, counting a CR LF split between two texts once. */
  private normalize(text: string): string {
    if (text === "") return text
    const rest = this.afterCR && text.startsWith("\n") ? text.slice(1) : text
    this.afterCR = text.endsWith("\r")
    return rest.includes("\r") ? rest.replace(/\r\n?/g, "\n") : rest
  }
}

function parseBlock(block: string): ParsedEvent {
  const parsed: ParsedEvent = {}
  const data: string[] = []
  for (const line of block.split("\n")) {
    if (line === "" || line.startsWith(":")) continue
    const colon = line.indexOf(":")
    const field = colon === -1 ? line : line.slice(0, colon)
    const value = colon === -1 ? "" : line.slice(colon + 1).replace(/^[ \t]+/, "")
    switch (field) {
      case "data":
        data.push(value)
        break
      case "event":
        parsed.event = value
        break
      case "id":
        if (!value.includes("\0")) parsed.id = value
        break
      case "retry":
        if (/^\d+$/.test(value)) parsed.retry = Number(value)
        break
      default:
        break
    }
  }
  if (data.length > 0) parsed.data = data.join("\n")
  return parsed
}

/** The wait before reconnection attempt number `attempt` (from 1): base × 2^(attempt − 1), capped. */
export function retryDelay(attempt: number, base: number, max: number): number {
  return Math.min(base * 2 ** Math.max(0, attempt - 1), max)
}

function defaultSleep(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    if (signal.aborted) return resolve()
    const done = () => {
      clearTimeout(timer)
      signal.removeEventListener("abort", done)
      resolve()
    }
    const timer = setTimeout(done, ms)
    signal.addEventListener("abort", done, { once: true })
  })
}

/**
 * Reads an event stream, reconnecting on failure. `open` makes one request with the given headers
 * and signal. A stream that the server ends normally is not reopened; aborting ends it at once.
 */
export async function* readEventStream<D = unknown>(
  open: (headers: Headers, signal: AbortSignal) => Promise<Response>,
  options: StreamOptions<D> = {},
): AsyncGenerator<D, void, unknown> {
  const controller = new AbortController()
  const outer = options.signal
  const forward = () => controller.abort(outer?.reason)
  if (outer?.aborted) return
  outer?.addEventListener("abort", forward, { once: true })
  const signal = controller.signal
  const sleep = options.sleep ?? defaultSleep
  const maxDelay = options.sseMaxRetryDelay ?? SSE_MAX_RETRY_DELAY
  let base = options.sseDefaultRetryDelay ?? SSE_DEFAULT_RETRY_DELAY
  let lastEventId: string | undefined
  let attempt = 0
  let opens = 0

  try {
    while (!signal.aborted) {
      try {
        const headers = new Headers(options.headers)
        headers.set("Accept", "text/event-stream")
        if (lastEventId !== undefined) headers.set("Last-Event-ID", lastEventId)
        const response = await open(headers, signal)
        if (!response.ok) throw new Error(`SSE failed: ${response.status} ${response.statusText}`)
        if (!response.body) throw new Error("No body in SSE response")
        options.onSseOpen?.({ reconnect: opens++ > 0 || attempt > 0 })

        let delivered = false
        const reader = response.body.getReader()
        const decoder = new TextDecoder()
        const parser = new EventStreamParser()
        // Aborting ends the read at once, even where the fetch does not tie its body to the signal.
        const cancel = () => void reader.cancel().catch(() => {})
        signal.addEventListener("abort", cancel, { once: true })
        try {
          for (;;) {
            const { done, value } = await reader.read()
            const events = done ? parser.push(decoder.decode()) : parser.push(decoder.decode(value, { stream: true }))
            for (const event of events) {
              if (event.id !== undefined) lastEventId = event.id
              if (event.retry !== undefined) base = event.retry
              if (event.data === undefined) continue
              let data: D
              try {
                data = JSON.parse(event.data) as D
              } catch {
                continue
              }
              options.onSseEvent?.({ data, event: event.event, id: event.id })
              if (!delivered && options.resetBackoffOnEvents) attempt = 0
              delivered = true
              yield data
            }
            if (done) break
          }
        } finally {
          signal.removeEventListener("abort", cancel)
          reader.releaseLock()
        }
        if (!options.reopenOnEnd) return
        if (signal.aborted) return
        attempt += 1
        await sleep(retryDelay(attempt, base, maxDelay), signal)
      } catch (error) {
        if (signal.aborted) return
        options.onSseError?.(error)
        attempt += 1
        if (options.sseMaxRetryAttempts !== undefined && attempt >= options.sseMaxRetryAttempts) return
        await sleep(retryDelay(attempt, base, maxDelay), signal)
      }
    }
  } finally {
    outer?.removeEventListener("abort", forward)
    controller.abort()
  }
}
