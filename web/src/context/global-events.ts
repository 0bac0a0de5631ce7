// The active server's one event stream, "/global/event": items are queued, superseded updates are
// dropped while they wait, and the queue is handed out at most about once every 16 ms in one
// batch. Free of the interface framework, so that it also runs in Node (tests, benchmark).

import { createFerncastClient, type FetchLike, type ServerEvent } from "../sdk"

/** The shortest time between two flushes, in milliseconds. */
export const FLUSH_INTERVAL = 16
/** Continuous reading gives the event loop a turn at least this often, in milliseconds. */
export const YIELD_INTERVAL = 8
/** The hub name of items that concern the whole server. */
export const GLOBAL_EVENT_NAME = "global"

export interface QueuedEvent {
  /** The project directory, or "global". */
  directory: string
  payload: ServerEvent
}

/** The key under which a newer item replaces an older one still in the queue; none for most types. */
export function coalesceKey(item: QueuedEvent): string | undefined {
  const properties = (item.payload.properties ?? {}) as Record<string, unknown>
  switch (item.payload.type) {
    case "session.status":
      return `session.status\u0000${item.directory}\u0000${String(properties.sessionID)}`
    case "lsp.updated":
      return `lsp.updated\u0000${item.directory}`
    case "message.part.updated": {
      const part = (properties.part ?? {}) as { messageID?: unknown; id?: unknown }
      return `message.part.updated\u0000${item.directory}\u0000${String(part.messageID)}\u0000${String(part.id)}`
    }
    default:
      return undefined
  }
}

export interface EventBatcher {
  push(item: QueuedEvent): void
  /** Emits everything queued now. */
  flush(): void
  dispose(): void
}

export interface BatcherOptions {
  /** Receives each flush's items in order; the caller applies them in one batch of updates. */
  emit: (items: QueuedEvent[]) => void
  now?: () => number
}

export function createEventBatcher(options: BatcherOptions): EventBatcher {
  const now = options.now ?? (() => performance.now())
  let queue: Array<QueuedEvent | undefined> = []
  let slots = new Map<string, number>()
  let timer: ReturnType<typeof setTimeout> | undefined
  let lastFlush = 0

  const flush = () => {
    if (timer !== undefined) clearTimeout(timer)
    timer = undefined
    if (queue.length === 0) return
    const taken = queue
    queue = []
    slots = new Map()
    lastFlush = now()
    const items: QueuedEvent[] = []
    for (const item of taken) if (item) items.push(item)
    options.emit(items)
  }

  return {
    push(item) {
      const key = coalesceKey(item)
      if (key !== undefined) {
        const older = slots.get(key)
        if (older !== undefined) queue[older] = undefined
        slots.set(key, queue.length)
      }
      queue.push(item)
      if (timer === undefined) timer = setTimeout(flush, Math.max(0, FLUSH_INTERVAL - (now() - lastFlush)))
    },
    flush,
    dispose() {
      if (timer !== undefined) clearTimeout(timer)
      timer = undefined
    },
  }
}

function isEventItem(value: unknown): value is { directory?: unknown; payload: ServerEvent } {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false
  const payload = (value as { payload?: unknown }).payload
  return typeof payload === "object" && payload !== null
}

export interface GlobalEventStreamOptions {
  url: string
  fetch: FetchLike
  /** Receives each flush's items. */
  emit: (items: QueuedEvent[]) => void
  /** Called when the stream is open again after it was lost; the stores should be refreshed. */
  onReconnect?: () => void
  now?: () => number
}

export interface GlobalEventStream {
  /** Aborts the stream and flushes what is queued. */
  stop(): void
  /** Settles when reading has ended. */
  done: Promise<void>
}

/**
 * Opens the event stream and keeps it open: a failed or ended connection is reopened with
 * back-off (from the first step again after a connection that delivered events), sending the
 * last event id seen, until `stop`.
 */
export function startGlobalEventStream(options: GlobalEventStreamOptions): GlobalEventStream {
  const now = options.now ?? (() => performance.now())
  const controller = new AbortController()
  const batcher = createEventBatcher({ emit: options.emit, now })
  const client = createFerncastClient({ baseUrl: options.url, fetch: options.fetch })

  const done = (async () => {
    try {
      const { stream } = await client.global.event({
        signal: controller.signal,
        reopenOnEnd: true,
        resetBackoffOnEvents: true,
        onSseOpen: ({ reconnect }) => {
          if (!reconnect) return
          batcher.flush()
          options.onReconnect?.()
        },
      })
      let lastTurn = now()
      for await (const data of stream) {
        if (controller.signal.aborted) break
        if (isEventItem(data)) {
          const directory = typeof data.directory === "string" ? data.directory : GLOBAL_EVENT_NAME
          batcher.push({ directory, payload: data.payload })
        }
        if (now() - lastTurn >= YIELD_INTERVAL) {
          await new Promise((resolve) => setTimeout(resolve, 0))
          lastTurn = now()
        }
      }
    } catch {
      // The stream never reports failure; it has ended for good.
    } finally {
      batcher.flush()
      batcher.dispose()
    }
  })()

  return {
    stop() {
      controller.abort()
      batcher.flush()
    },
    done,
  }
}
