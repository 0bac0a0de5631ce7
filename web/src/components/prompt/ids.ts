// Client ids. Format, shared with the agent server: a three-letter kind prefix, "_", 12 lower-case
// hexadecimal digits and 14 base-62 characters (30 characters). The digits are the lowest 48 bits
// of (milliseconds since the epoch × 4096 + counter), the counter starting at 1 in each
// millisecond, so ids made later sort after earlier ones as text. The 48-bit field wraps every
// 2^36 ms (about 795 days; the next wrap is on 2026-08-14): ids made across a wrap do not sort.
// The product passes 2^53 in 2039, so it is computed with integers of any size.

export const ID_PREFIX = {
  session: "ses",
  message: "msg",
  permission: "per",
  user: "usr",
  part: "prt",
  pty: "pty",
} as const

export type IdKind = keyof typeof ID_PREFIX

const ALPHABET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
const FIELD_MASK = (1n << 48n) - 1n

function randomBytes(count: number): Uint8Array {
  const bytes = new Uint8Array(count)
  if (globalThis.crypto?.getRandomValues) return globalThis.crypto.getRandomValues(bytes)
  for (let index = 0; index < count; index++) bytes[index] = Math.floor(Math.random() * 256)
  return bytes
}

export function randomBase62(length: number, random: (count: number) => Uint8Array = randomBytes): string {
  let out = ""
  for (const byte of random(length)) out += ALPHABET[byte % 62]
  return out
}

/** The 12 hexadecimal digits of a millisecond and its counter. */
export function timeField(ms: number, counter: number): string {
  const value = (BigInt(ms) * 4096n + BigInt(counter)) & FIELD_MASK
  return value.toString(16).padStart(12, "0")
}

export function createIdGenerator(now: () => number = Date.now, random?: (count: number) => Uint8Array) {
  let lastMs = -1
  let counter = 0
  return (kind: IdKind): string => {
    const ms = now()
    if (ms !== lastMs) {
      lastMs = ms
      counter = 0
    }
    counter++
    return `${ID_PREFIX[kind]}_${timeField(ms, counter)}${randomBase62(14, random)}`
  }
}

/** The application's one ascending id source. */
export const generateID = createIdGenerator()
