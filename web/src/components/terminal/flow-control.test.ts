import { describe, expect, it } from "vitest"
import { createAcknowledger, MAX_WINDOW, parseFlowOffer, WINDOW_MS } from "./flow-control"

const bytes = (text: string) => new TextEncoder().encode(text).buffer as ArrayBuffer

describe("the flow control offer", () => {
  it.each([
    ["the offer", bytes('{"type":"flow","window":262144}'), { window: 262_144 }],
    ["another type", bytes('{"type":"other","window":262144}'), undefined],
    ["no window", bytes('{"type":"flow"}'), undefined],
    ["a window of text", bytes('{"type":"flow","window":"262144"}'), undefined],
    ["a zero window", bytes('{"type":"flow","window":0}'), undefined],
    ["a fractional window", bytes('{"type":"flow","window":1.5}'), undefined],
    ["not JSON", bytes("\u001b[31mflow"), undefined],
    ["JSON null", bytes("null"), undefined],
    ["a text message", '{"type":"flow","window":262144}', undefined],
    ["a large binary message", bytes(`{"type":"flow","window":1,"pad":"${"x".repeat(2048)}"}`), undefined],
  ])("reads %s", (_, data, expected) => {
    expect(parseFlowOffer(data)).toEqual(expected)
  })
})

describe("the acknowledger", () => {
  function harness() {
    const sent: unknown[] = []
    const acks = createAcknowledger((message) => sent.push(JSON.parse(new TextDecoder().decode(message))))
    return { sent, acks }
  }

  it("sends nothing until the server offers flow control, then counts from the socket's start", () => {
    const { sent, acks } = harness()
    acks.done(5_000)
    acks.done(300)
    expect(sent).toEqual([])
    acks.start({ window: 1_000 })
    expect(sent).toEqual([{ type: "ack", parsed: 5_300 }])
  })

  it("reports every eighth of a window, cumulatively, and a second offer changes nothing", () => {
    const { sent, acks } = harness()
    acks.start({ window: 1_000 })
    acks.start({ window: 8 })
    for (let i = 0; i < 6; i++) acks.done(50)
    expect(sent).toEqual([
      { type: "ack", parsed: 0 },
      { type: "ack", parsed: 150 },
      { type: "ack", parsed: 300 },
    ])
  })

  it("asks for a window of the measured parse rate's worth, within the offer and the most", () => {
    const { sent, acks } = harness()
    acks.start({ window: 512 * 1024 })
    // 8,000 characters per ms of work, a fast log: the window grows to that rate's worth.
    for (let i = 0; i < 20; i++) acks.done(400_000, 50)
    const fast = 8_000 * WINDOW_MS
    expect(acks.window()).toBe(fast)
    const asked = sent.filter((message) => (message as { window?: number }).window !== undefined)
    expect(asked).toHaveLength(1)
    expect(asked[0]).toMatchObject({ window: fast, parsed: expect.any(Number) })

    // A flood that parses slowly never asks for less than the server offered.
    for (let i = 0; i < 40; i++) acks.done(500, 50)
    expect(acks.window()).toBe(512 * 1024)
    expect(sent.at(-1)).toMatchObject({ window: 512 * 1024 })

    // However fast, never more than the most.
    for (let i = 0; i < 40; i++) acks.done(4_000_000, 50)
    expect(acks.window()).toBe(MAX_WINDOW)
  })

  it("measures nothing from output dropped unparsed", () => {
    const { sent, acks } = harness()
    acks.start({ window: 1_000 })
    for (let i = 0; i < 20; i++) acks.done(100_000)
    expect(acks.window()).toBe(1_000)
    expect(sent.every((message) => (message as { window?: number }).window === undefined)).toBe(true)
  })
})
