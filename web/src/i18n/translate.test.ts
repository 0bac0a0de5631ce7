import { describe, expect, it } from "vitest"
import { flatten, resolveTemplate, translator } from "./translate"

describe("resolveTemplate", () => {
  it("fills every occurrence, with or without blanks inside the braces", () => {
    expect(resolveTemplate("{{a}} and {{ a }} and {{  a}}", { a: "x" })).toBe("x and x and x")
  })

  it("keeps placeholders without a parameter", () => {
    expect(resolveTemplate("{{a}}/{{b}}", { a: 1 })).toBe("1/{{b}}")
    expect(resolveTemplate("{{a}}")).toBe("{{a}}")
  })

  it("writes numbers and booleans as text, and values literally", () => {
    expect(resolveTemplate("{{n}} {{b}} {{s}}", { n: 0, b: false, s: "$&$$" })).toBe("0 false $&$$")
  })

  it("treats a parameter name literally, not as a pattern", () => {
    expect(resolveTemplate("{{a.b}} {{axb}}", { "a.b": "y" })).toBe("y {{axb}}")
  })
})

describe("flatten", () => {
  it("keeps dotted keys and adds nested members under dotted keys", () => {
    expect(flatten({ "a.b": "1", c: { d: "2", e: { f: "3" } } })).toEqual({ "a.b": "1", "c.d": "2", "c.e.f": "3" })
  })
})

describe("translator", () => {
  const fn = (params?: Record<string, string | number | boolean>) => `fn:${String(params?.x)}`
  const lookup = translator({ "a.b": "A {{x}}", "a.fn": fn }, resolveTemplate)

  it("fills texts with the template function", () => {
    expect(lookup("a.b", { x: 1 })).toBe("A 1")
  })

  it("calls a function entry with the parameters", () => {
    expect(lookup("a.fn", { x: 2 })).toBe("fn:2")
  })

  it("drops one leading dot", () => {
    expect(lookup(".a.b", { x: 3 })).toBe("A 3")
  })

  it("answers nothing for a missing key or an inherited member", () => {
    expect(lookup("a.c")).toBeUndefined()
    expect(lookup("constructor")).toBeUndefined()
  })

  it("reads a function source at each lookup", () => {
    let source: Record<string, string> = { k: "one" }
    const live = translator(() => source, resolveTemplate)
    expect(live("k")).toBe("one")
    source = { k: "two" }
    expect(live("k")).toBe("two")
  })
})
