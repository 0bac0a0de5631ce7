import { describe, expect, it } from "vitest"
import { createOutputPacer, pieceEnd } from "./output-pacer"

/** An emulator that parses only when told to, recording what it was given. */
function fakeEmulator() {
  const written: string[] = []
  const waiting: { text: string; parsed: () => void }[] = []
  return {
    written,
    unparsed: () => waiting.reduce((sum, entry) => sum + entry.text.length, 0),
    write(text: string, parsed: () => void) {
      written.push(text)
      waiting.push({ text, parsed })
    },
    /** Parses the oldest write, as the emulator's time slices do. */
    parseOne() {
      waiting.shift()?.parsed()
    },
    parseAll() {
      while (waiting.length) waiting.shift()!.parsed()
    },
  }
}

describe("the output pacer", () => {
  it("hands a flood over in bounded pieces, in order, never more than the window unparsed", () => {
    const emulator = fakeEmulator()
    const pacer = createOutputPacer(emulator.write, { piece: 100, window: 350 })
    const messages = ["a".repeat(250), "b".repeat(30), "c".repeat(1_000), "d"]
    for (const message of messages) pacer.push(message)
    expect(emulator.unparsed()).toBeLessThanOrEqual(350 + 100)
    expect(pacer.pending()).toBe(1_281)

    let worst = 0
    while (emulator.unparsed() > 0) {
      worst = Math.max(worst, emulator.unparsed())
      emulator.parseOne()
    }
    expect(emulator.written.join("")).toBe(messages.join(""))
    expect(Math.max(...emulator.written.map((text) => text.length))).toBe(100)
    expect(worst).toBeLessThan(350 + 100)
    expect(pacer.pending()).toBe(0)
  })

  it("passes small messages through whole while the emulator keeps up", () => {
    const emulator = fakeEmulator()
    const pacer = createOutputPacer(emulator.write)
    pacer.push("$ ls\r\n")
    emulator.parseAll()
    pacer.push("file\r\n")
    expect(emulator.written).toEqual(["$ ls\r\n", "file\r\n"])
  })

  it("keeps the order when the emulator parses within the write itself", () => {
    const written: string[] = []
    const pacer = createOutputPacer(
      (text, parsed) => {
        written.push(text)
        parsed()
      },
      { piece: 4, window: 8 },
    )
    pacer.push("0123456789")
    pacer.push("abcdef")
    expect(written.join("")).toBe("0123456789abcdef")
    expect(pacer.pending()).toBe(0)
  })

  it("writes nothing more once disposed, even when earlier writes finish parsing", () => {
    const emulator = fakeEmulator()
    const pacer = createOutputPacer(emulator.write, { piece: 10, window: 10 })
    pacer.push("x".repeat(50))
    pacer.dispose()
    emulator.parseAll()
    pacer.push("late")
    expect(emulator.written).toEqual(["x".repeat(10)])
  })

  it("reports the emulator's working time per piece, leaving out the time it had nothing to parse", () => {
    const emulator = fakeEmulator()
    let clock = 0
    const parsed: [number, number][] = []
    const pacer = createOutputPacer(emulator.write, {
      piece: 10,
      now: () => clock,
      parsed: (count, busyMs) => parsed.push([count, busyMs]),
    })
    pacer.push("x".repeat(25))
    clock = 4
    emulator.parseOne()
    clock = 10
    emulator.parseAll()
    // Idle for a second: the next piece's time starts when it is handed over.
    clock = 1_010
    pacer.push("y".repeat(5))
    clock = 1_013
    emulator.parseAll()
    expect(parsed).toEqual([
      [10, 4],
      [10, 6],
      [5, 0],
      [5, 3],
    ])
  })

  it.each([
    ["a plain cut", "abcdef", 0, 4, 4],
    ["the end of the text", "abc", 1, 10, 3],
    ["before a pair the cut would split", "ab\u{1F600}cd", 0, 3, 2],
    ["after a whole pair", "ab\u{1F600}cd", 0, 4, 4],
    ["a piece of one character is never empty", "\u{1F600}", 0, 1, 1],
  ])("cuts pieces: %s", (_name, text, start, size, end) => {
    expect(pieceEnd(text, start, size)).toBe(end)
  })
})
