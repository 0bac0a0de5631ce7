// Flow control between the view and a server that offers it. A web socket cannot be paused from
// the page, and its buffers hold megabytes: without this, a flood keeps arriving long after the
// emulator fell behind, and the prompt after Ctrl+C shows only once all of it is parsed. A server
// that knows the scheme opens with a binary message {"type":"flow","window":N}; the page then
// reports in binary messages {"type":"ack","parsed":M} how much of the socket's text (in string
// length, since the socket opened) it has parsed, and the server stops reading the shell while N
// or more is unparsed. An acknowledgement may carry another window ("window":W), which the server
// keeps within its own bounds. Text messages stay what they were, so a server without the offer
// gets typed input only, as before.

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

/** The most output a page lets stand unparsed, however fast it parses. */
export const MAX_WINDOW = 8 * 1024 * 1024
/**
 * How much parsing the window should hold: enough that the way of an acknowledgement to the server
 * and of the output it lets through never leaves the emulator waiting; little enough that Ctrl+C in
 * a flood shows its prompt promptly (what is unparsed is parsed first).
 */
export const WINDOW_MS = 250
/** The parse rate is measured over this much of the emulator's working time. */
const SAMPLE_MS = 250

export interface Acknowledger {
  /**
   * `count` characters of output are done with: parsed, taking the emulator `busyMs` of work
   * (rendering between its writes included), or dropped as already on screen (no `busyMs`).
   */
  done(count: number, busyMs?: number): void
  /** The server offered flow control: acknowledgements start, from everything done so far. */
  start(offer: FlowOffer): void
  /** The window asked of the server now (its offer's until the parse rate is known). */
  window(): number
}

/**
 * Counts the output done with and, once the server has offered flow control, reports it every
 * eighth of a window: often enough that the server never waits on a page that keeps up, seldom
 * enough to cost nothing next to the parsing. A fixed window in characters cannot suit every
 * output (a log of long coloured lines parses several times faster than `yes`, whose every line
 * scrolls), so the window follows the measured parse rate: `WINDOW_MS` of parsing, never less than
 * the offer, never more than `MAX_WINDOW`. `send` gets the binary message to send.
 */
export function createAcknowledger(send: (message: Uint8Array) => void): Acknowledger {
  const encoder = new TextEncoder()
  let total = 0
  let reported = 0
  let offered: number | undefined
  let window = 0
  let announced = 0
  // Characters parsed and working time since the last sample; the rate in characters per ms.
  let sampleCount = 0
  let sampleMs = 0
  let rate = 0

  const report = () => {
    reported = total
    const message: { type: "ack"; parsed: number; window?: number } = { type: "ack", parsed: total }
    if (window !== announced) message.window = announced = window
    send(encoder.encode(JSON.stringify(message)))
  }

  const measure = (count: number, busyMs: number) => {
    sampleCount += count
    sampleMs += busyMs
    if (sampleMs < SAMPLE_MS) return
    const sample = sampleCount / sampleMs
    rate = rate === 0 ? sample : (rate + sample) / 2
    sampleCount = 0
    sampleMs = 0
    if (offered === undefined) return
    const wanted = Math.min(MAX_WINDOW, Math.max(offered, Math.round(rate * WINDOW_MS)))
    // Small changes are not worth a word to the server.
    if (Math.abs(wanted - window) >= window / 8) window = wanted
  }

  return {
    done(count, busyMs) {
      total += count
      if (busyMs !== undefined) measure(count, busyMs)
      if (offered !== undefined && (total - reported >= window / 8 || window !== announced)) report()
    },
    start(offer) {
      if (offered !== undefined) return
      offered = announced = window = offer.window
      // The first acknowledgement, even of nothing, turns flow control on at the server.
      report()
    },
    window: () => window,
  }
}
