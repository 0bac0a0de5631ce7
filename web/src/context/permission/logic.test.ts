import { base64Encode } from "@larkspan/ui/text"
import { describe, expect, it } from "vitest"
import {
  acceptKey,
  createRespondedCache,
  hasAutoAcceptPermissionConfig,
  isAutoAccepting,
  RESPONDED_LIMIT,
  RESPONDED_MAX_AGE_MS,
  shouldAutoAccept,
} from "./logic"

describe("hasAutoAcceptPermissionConfig", () => {
  it.each<[string, unknown, boolean]>([
    ["absent", undefined, false],
    ["edit and write allowed", { edit: "allow", write: "allow" }, false],
    ["edit asks for every pattern", { edit: { "*": "ask" } }, true],
    ["a text that asks", "ask", true],
    ["a text that allows", "allow", false],
    ["write denied", { write: "deny" }, true],
    ["edit patterns all allowed", { edit: { "*.ts": "allow", "*": "allow" } }, false],
    ["only bash asks", { bash: "ask" }, false],
    ["a list", ["ask"], false],
    ["an edit rule that is a list", { edit: ["ask"] }, false],
    ["a number", 3, false],
  ])("%s", (_name, rules, expected) => {
    expect(hasAutoAcceptPermissionConfig(rules)).toBe(expected)
  })
})

describe("auto-accept keys", () => {
  const directory = "/home/ana/app"

  it("is keyed by the base64url directory and the session", () => {
    expect(acceptKey("ses_1", directory)).toBe(`${base64Encode(directory)}/ses_1`)
    expect(acceptKey("ses_1")).toBe("ses_1")
  })

  it("honours the older bare session key, and keeps projects apart", () => {
    expect(isAutoAccepting({ ses_1: true }, "ses_1", directory)).toBe(true)
    expect(isAutoAccepting({ [acceptKey("ses_1", directory)]: true }, "ses_1", directory)).toBe(true)
    expect(isAutoAccepting({ [acceptKey("ses_1", "/other")]: true }, "ses_1", directory)).toBe(false)
    expect(isAutoAccepting(undefined, "ses_1", directory)).toBe(false)
  })

  it("answers edit requests only, never bash", () => {
    expect(shouldAutoAccept({ permission: "edit" })).toBe(true)
    expect(shouldAutoAccept({ permission: "bash" })).toBe(false)
    expect(shouldAutoAccept({})).toBe(false)
  })
})

describe("the responded cache", () => {
  it("claims a request once, and again after its failed answer was released", () => {
    const cache = createRespondedCache(() => 0)
    expect(cache.claim("per_1")).toBe(true)
    expect(cache.claim("per_1")).toBe(false)
    cache.release("per_1")
    expect(cache.claim("per_1")).toBe(true)
  })

  it("forgets answers an hour old, and keeps at most 1,000", () => {
    let now = 0
    const cache = createRespondedCache(() => now)
    cache.claim("old")
    now = RESPONDED_MAX_AGE_MS - 1
    cache.claim("young")
    now = RESPONDED_MAX_AGE_MS
    cache.claim("trigger")
    expect(cache.has("old")).toBe(false)
    expect(cache.has("young")).toBe(true)

    for (let index = 0; index < RESPONDED_LIMIT + 5; index++) cache.claim(`per_${index}`)
    expect(cache.size).toBe(RESPONDED_LIMIT)
    expect(cache.has("per_0")).toBe(false)
    expect(cache.has(`per_${RESPONDED_LIMIT + 4}`)).toBe(true)
  })

  it("a repeated request moves to the young end, so it outlives older ones", () => {
    let now = 0
    const cache = createRespondedCache(() => now)
    cache.claim("a")
    now = 10
    cache.claim("b")
    now = 20
    cache.claim("a")
    now = RESPONDED_MAX_AGE_MS + 15
    cache.claim("c")
    expect(cache.has("b")).toBe(false)
    expect(cache.has("a")).toBe(true)
  })
})
