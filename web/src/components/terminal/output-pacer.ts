// Feeding a PTY's output to the emulator. The emulator parses each write whole before it lets the
// page draw, so a socket message of a quarter of a megabyte would hold the page for as long as
// that takes; and it throws away writes once some 50 MB wait unparsed, which a flood reaches when
// the socket delivers faster than it parses (a web socket cannot be paused from the page). So the
// output is handed over in pieces of bounded size, and only while the emulator holds less than a
// window of unparsed text; the rest waits here, in arrival order.

/** The largest piece handed to the emulator in one write. */
export const PIECE = 16 * 1024
/** The most text handed to the emulator and not yet parsed. */
export const WINDOW = 256 * 1024

/** Writes text to the emulator; `parsed` runs once the emulator has parsed it. */
export type EmulatorWrite = (text: string, parsed: () => void) => void

export interface OutputPacer {
  /** Queues output; as much as the window allows goes to the emulator at once. */
  push(text: string): void
  /** Characters queued here or written and not yet parsed. */
  pending(): number
  /** Nothing more is written, whatever was queued. */
  dispose(): void
}

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff

/** The end of the piece that starts at `start`: at most `size` long, never between a surrogate pair. */
export function pieceEnd(text: string, start: number, size: number): number {
  const end = Math.min(text.length, start + size)
  return end < text.length && end - start > 1 && isHighSurrogate(text.charCodeAt(end - 1)) ? end - 1 : end
}

export interface OutputPacerOptions {
  piece?: number
  window?: number
  /**
   * Runs as each piece is parsed, with the emulator's working time since the previous piece was
   * parsed or since it was handed text while idle: what the parse rate is measured by.
   */
  parsed?: (count: number, busyMs: number) => void
  now?: () => number
}

export function createOutputPacer(write: EmulatorWrite, options: OutputPacerOptions = {}): OutputPacer {
  const piece = options.piece ?? PIECE
  const window = options.window ?? WINDOW
  const now = options.now ?? (() => performance.now())
  // Since when the emulator has had text to parse, while it has.
  let busySince = 0
  // Queued messages from `head` on; the first is written from `offset` on.
  let queue: string[] = []
  let head = 0
  let offset = 0
  let queued = 0
  let unparsed = 0
  let pumping = false
  let disposed = false

  function pump() {
    // A write may parse at once and call back into here; the loop below picks up where it left.
    if (pumping) return
    pumping = true
    try {
      while (!disposed && unparsed < window && head < queue.length) {
        const message = queue[head]!
        const end = pieceEnd(message, offset, piece)
        const text = offset === 0 && end === message.length ? message : message.slice(offset, end)
        offset = end
        if (offset === message.length) {
          head++
          offset = 0
          if (head === queue.length) {
            queue = []
            head = 0
          } else if (head >= 1024) {
            queue = queue.slice(head)
            head = 0
          }
        }
        queued -= text.length
        if (unparsed === 0) busySince = now()
        unparsed += text.length
        write(text, () => {
          unparsed -= text.length
          const at = now()
          const busy = at - busySince
          busySince = at
          options.parsed?.(text.length, busy)
          pump()
        })
      }
    } finally {
      pumping = false
    }
  }

  return {
    push(text) {
      if (disposed || text === "") return
      queue.push(text)
      queued += text.length
      pump()
    },
    pending: () => queued + unparsed,
    dispose() {
      disposed = true
      queue = []
      head = 0
      queued = 0
    },
  }
}
