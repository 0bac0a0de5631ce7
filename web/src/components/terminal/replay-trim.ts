// Trimming the server's replay of recent output when a view reconnects: the part of the first
// messages that the saved tail already holds is not written again.

import { TAIL_LIMIT } from "../../context/terminal/record"

/** Overlaps shorter than this are taken for chance and ignored; so are tails shorter than it. */
export const MIN_OVERLAP = 32
/** Trimming stops this long after the socket opened. */
export const TRIM_WINDOW_MS = 750

/**
 * The largest k (at least `min`) such that the reference's last k characters equal the message's
 * first k characters, or 0. Linear time: the prefix function of the message's head, then one
 * matching pass over the reference's tail; the state at the end is the longest prefix of the
 * message that ends the reference.
 */
export function overlapLength(reference: string, message: string, min = MIN_OVERLAP): number {
  const length = Math.min(reference.length, message.length)
  if (length < min) return 0
  const pattern = message.slice(0, length)
  const text = reference.slice(reference.length - length)
  const prefix = new Int32Array(length)
  for (let i = 1, k = 0; i < length; i++) {
    while (k > 0 && pattern[i] !== pattern[k]) k = prefix[k - 1]!
    if (pattern[i] === pattern[k]) k++
    prefix[i] = k
  }
  let state = 0
  for (let i = 0; i < length; i++) {
    while (state > 0 && (state === length || text[i] !== pattern[state])) state = prefix[state - 1]!
    if (text[i] === pattern[state]) state++
  }
  return state >= min ? state : 0
}

/** The last `TAIL_LIMIT` characters of the old tail followed by what was written. */
export function appendTail(tail: string, written: string): string {
  const joined = tail.length + written.length > TAIL_LIMIT ? tail.slice(-TAIL_LIMIT) + written : tail + written
  return joined.length > TAIL_LIMIT ? joined.slice(-TAIL_LIMIT) : joined
}

export interface ReplayTrimmer {
  /** The socket opened: the deadline starts. */
  opened(now: number): void
  /** The text of an output message to write (possibly empty). */
  next(message: string, now: number): string
  /** The user typed: trimming stops. */
  input(): void
  /** The tail after every write so far. */
  tail(): string
  active(): boolean
}

/**
 * The last `TAIL_LIMIT` characters of everything appended, joined only when asked for: output
 * arrives in thousands of messages during a flood, and the tail is read once, when the view saves.
 */
function createTail(initial: string) {
  let pieces = initial ? [initial] : []
  let length = initial.length
  function value(): string {
    const joined = pieces.join("")
    const tail = joined.length > TAIL_LIMIT ? joined.slice(-TAIL_LIMIT) : joined
    pieces = tail ? [tail] : []
    length = tail.length
    return tail
  }
  function append(text: string) {
    pieces.push(text)
    length += text.length
    while (pieces.length > 1 && length - pieces[0]!.length >= TAIL_LIMIT) length -= pieces.shift()!.length
    // Many tiny messages (typed echoes) are folded together now and then.
    if (pieces.length > 256) value()
  }
  return { append, value }
}

export function createReplayTrimmer(savedTail: string | undefined): ReplayTrimmer {
  const reference = (savedTail ?? "").slice(-TAIL_LIMIT)
  const tail = createTail(reference)
  let active = reference.length >= MIN_OVERLAP
  let deadline = Number.POSITIVE_INFINITY

  function trimmed(message: string, now: number): string {
    if (!active) return message
    if (now > deadline) {
      active = false
      return message
    }
    const k = overlapLength(reference, message)
    if (k === 0) {
      active = false
      return message
    }
    const rest = message.slice(k)
    if (rest.length > 0) active = false
    return rest
  }

  return {
    opened(now) {
      if (active) deadline = now + TRIM_WINDOW_MS
    },
    next(message, now) {
      const text = trimmed(message, now)
      if (text) tail.append(text)
      return text
    },
    input() {
      active = false
    },
    tail: () => tail.value(),
    active: () => active,
  }
}
