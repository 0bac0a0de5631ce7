import { describe, expect, it } from "vitest"
import { createIdGenerator, randomBase62, timeField } from "./ids"

const FORMAT = /^(ses|msg|per|usr|prt|pty)_[0-9a-f]{12}[0-9A-Za-z]{14}$/

describe("client ids", () => {
  it("have the format shared with the server: prefix, 12 hex digits, 14 base-62 characters", () => {
    const next = createIdGenerator()
    for (const kind of ["session", "message", "permission", "user", "part", "pty"] as const) {
      const id = next(kind)
      expect(id).toMatch(FORMAT)
      expect(id).toHaveLength(30)
    }
  })

  it("count 1 to 10 within one millisecond and sort in the order they were made", () => {
    const next = createIdGenerator(() => 1_700_000_000_000)
    const ids = Array.from({ length: 10 }, () => next("part"))
    expect(ids.map((id) => Number(BigInt(`0x${id.slice(4, 16)}`) & 0xfffn))).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10])
    expect([...ids].sort()).toEqual(ids)
  })

  it("restart the counter in a new millisecond; a message id sorts before its parts' ids", () => {
    let ms = 1_700_000_000_000
    const next = createIdGenerator(() => ms)
    const message = next("message")
    const parts = [next("part"), next("part")]
    ms += 1
    const later = next("part")
    expect(later.slice(13, 16)).toBe("001")
    for (const part of [...parts, later]) expect(part.slice(4) > message.slice(4)).toBe(true)
  })

  it.each([
    // Pinned values: (ms × 4096 + counter), lowest 48 bits, most significant first.
    [0, 1, "000000000001"],
    [1_700_000_000_000, 1, "bcfe56800001"],
    // Past 2^53 (in 2039) the product must still be exact: 2^41 ms × 4096 = 2^53.
    [2 ** 41 + 1, 3, "000000001003"],
    // The field wraps every 2^36 ms.
    [2 ** 36, 5, "000000000005"],
  ])("timeField(%d, %d) is %s", (ms, counter, hex) => {
    expect(timeField(ms, counter)).toBe(hex)
  })

  it("draw each random character from a random byte modulo 62", () => {
    expect(randomBase62(4, () => new Uint8Array([0, 61, 62, 255]))).toBe("0z07")
  })
})
