// Flow control between the view and a server that offers it. A web socket cannot be paused from
// the page, and its buffers hold megabytes: without this, a flood keeps arriving long after the
// emulator fell behind, and the prompt after Ctrl+C shows only once all of it is parsed. A server
// that knows the scheme opens with a binary message {"type":"flow","window":N}; the page then
// reports in binary messages {"type":"ack","parsed":M} how much of the socket's text (in string
// length, since the socket opened) it has parsed, and the server stops reading the shell while N
// or more is unparsed. Text messages stay what they were, so a server without the offer gets
// typed input only, as before.

export interface FlowOffer {
  /** The most output the server lets stand unacknowledged. */
  window: number
}

/** The offer in a binary message, if that is what it is; anything else is ignored. */
export function parseFlowOffer(data: unknown): FlowOffer | undefined {
  // Checked by tag rather than `instanceof`, which fails for a buffer made in another realm.
  if (Object.prototype.toString.call(data) !== "[object ArrayBuffer]") return undefined
  if ((data as ArrayBuffer).byteLength > 1024) return undefined
  let value: unknown
  try {
    value = JSON.parse(new TextDecoder().decode(data as ArrayBuffer))
  } catch {
    return undefined
  }
  if (typeof value !== "object" || value === null) return undefined
  const offer = value as { type?: unknown; window?: unknown }
  if (offer.type !== "flow" || typeof offer.window !== "number") return undefined
  if (!Number.isSafeInteger(offer.window) || offer.window <= 0) return undefined
  return { window: offer.window }
}

export interface Acknowledger {
  /** `count` characters of output are done with: parsed, or dropped as already on screen. */
  done(count: number): void
  /** The server offered flow control: acknowledgements start, from everything done so far. */
  start(offer: FlowOffer): void
}

/**
 * Counts the output done with and, once the server has offered flow control, reports it every
 * quarter window: often enough that the server never waits on a page that keeps up, seldom
 * enough to cost nothing next to the parsing. `send` gets the binary message to send.
 */
export function createAcknowledger(send: (message: Uint8Array) => void): Acknowledger {
  const encoder = new TextEncoder()
  let total = 0
  let reported = 0
  let step = Number.POSITIVE_INFINITY

  const report = () => {
    reported = total
    send(encoder.encode(JSON.stringify({ type: "ack", parsed: total })))
  }

  return {
    done(count) {
      total += count
      if (total - reported >= step) report()
    },
    start(offer) {
      if (step !== Number.POSITIVE_INFINITY) return
      step = Math.max(1, Math.floor(offer.window / 4))
      // The first acknowledgement, even of nothing, turns flow control on at the server.
      report()
    },
  }
}
