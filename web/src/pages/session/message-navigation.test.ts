import { describe, expect, it } from "vitest"
import { messageIdFromHash, messageTargetByOffset } from "./message-navigation"

describe("stepping between prompts", () => {
  const prompts = [{ id: "a" }, { id: "b" }, { id: "c" }]
  it.each([
    { name: "none active, +1: the first", active: undefined, offset: 1, target: { kind: "scroll", message: { id: "a" } } },
    { name: "none active, −1: the last, following the bottom", active: undefined, offset: -1, target: { kind: "resume" } },
    { name: "an unknown active id counts as none", active: "x", offset: 1, target: { kind: "scroll", message: { id: "a" } } },
    { name: "the first, −1: nothing", active: "a", offset: -1, target: { kind: "none" } },
    { name: "the second, −1: the first", active: "b", offset: -1, target: { kind: "scroll", message: { id: "a" } } },
    { name: "the second, +1: the last resumes", active: "b", offset: 1, target: { kind: "resume" } },
    { name: "the last, +1: nothing", active: "c", offset: 1, target: { kind: "none" } },
  ])("$name", ({ active, offset, target }) => {
    expect(messageTargetByOffset(prompts, active, offset)).toEqual(target)
  })

  it("does nothing without prompts", () => {
    expect(messageTargetByOffset([], undefined, 1)).toEqual({ kind: "none" })
  })
})

describe("the message an address hash names", () => {
  it.each([
    { hash: "#message-msg_01", id: "msg_01" },
    { hash: "message-msg_01", id: "msg_01" },
    { hash: "#message-", id: undefined },
    { hash: "#messages-x", id: undefined },
    { hash: "#other", id: undefined },
    { hash: "", id: undefined },
    { hash: "#message-a%20b", id: "a b" },
    { hash: "#message-%E0%A4%A", id: "%E0%A4%A" },
    { hash: '#message-"], body, [x="', id: '"], body, [x="' },
  ])("$hash → $id", ({ hash, id }) => {
    expect(messageIdFromHash(hash)).toBe(id)
  })
})
