import { describe, expect, it } from "vitest"
import { createAcknowledger, parseFlowOffer } from "./flow-control"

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

  it("reports every quarter window, cumulatively, and a second offer changes nothing", () => {
    const { sent, acks } = harness()
    acks.start({ window: 1_000 })
    acks.start({ window: 8 })
    for (let i = 0; i < 12; i++) acks.done(100)
    expect(sent).toEqual([
      { type: "ack", parsed: 0 },
      { type: "ack", parsed: 300 },
      { type: "ack", parsed: 600 },
      { type: "ack", parsed: 900 },
      { type: "ack", parsed: 1_200 },
    ])
  })
})
