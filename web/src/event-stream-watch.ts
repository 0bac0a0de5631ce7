// Watches the active server's event stream from outside: whether "/global/event" is open right
// now, seen through the `Platform.fetch` that carries it, and a page hook through which tools
// (the end-to-end tests, the benchmark) can see every event as it is applied.

import { type Accessor, createSignal } from "solid-js"
import type { Platform } from "./context/platform"
import type { ServerEvent } from "./sdk"

export type StreamConnection = "connecting" | "open" | "reconnecting"

export interface WatchedPlatform {
  /** The same platform, whose `fetch` reports the event stream's responses opening and ending. */
  platform: Platform
  connection: Accessor<StreamConnection>
}

function isEventStream(input: RequestInfo | URL): boolean {
  const url = input instanceof Request ? input.url : String(input)
  return new URL(url, "http://localhost").pathname.endsWith("/global/event")
}

/** Passes the body through unchanged and calls `ended` once when it ends, fails or is cancelled. */
function watchBody(body: ReadableStream<Uint8Array>, ended: () => void): ReadableStream<Uint8Array> {
  const reader = body.getReader()
  let over = false
  const end = () => {
    if (over) return
    over = true
    ended()
  }
  return new ReadableStream<Uint8Array>({
    async pull(controller) {
      try {
        const { done, value } = await reader.read()
        if (done) {
          end()
          controller.close()
        } else controller.enqueue(value)
      } catch (error) {
        end()
        controller.error(error)
      }
    },
    cancel(reason) {
      end()
      return reader.cancel(reason)
    },
  })
}

export function watchEventStream(platform: Platform): WatchedPlatform {
  const [connection, setConnection] = createSignal<StreamConnection>("connecting")
  let current = 0
  const watched: Platform = Object.create(platform)
  watched.fetch = async (input, init) => {
    if (!isEventStream(input)) return platform.fetch(input, init)
    const response = await platform.fetch(input, init)
    if (!response.ok || !response.body) return response
    const mine = ++current
    setConnection("open")
    const body = watchBody(response.body, () => {
      if (mine === current) setConnection("reconnecting")
    })
    return new Response(body, { status: response.status, statusText: response.statusText, headers: response.headers })
  }
  return { platform: watched, connection }
}

export interface AppliedEventTap {
  /** Registers a handler for every event applied from now on, with its hub name; answers its removal. */
  listen(handler: (name: string, payload: ServerEvent) => void): () => void
}

declare global {
  interface Window {
    __LARKSPAN_EVENTS__?: AppliedEventTap
  }
}
