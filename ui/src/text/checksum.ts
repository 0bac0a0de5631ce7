// 32-bit FNV-1a over UTF-16 code units, as an unsigned base-36 text.
// `Math.imul` keeps the multiplication exact modulo 2^32 and `>>> 0` keeps the value unsigned.

const OFFSET_BASIS = 2166136261
const PRIME = 16777619

export function checksum(text: string | undefined | null): string | undefined {
  if (!text) return undefined
  let hash = OFFSET_BASIS
  for (let index = 0; index < text.length; index++) {
    hash ^= text.charCodeAt(index)
    hash = Math.imul(hash, PRIME)
  }
  return (hash >>> 0).toString(36)
}
