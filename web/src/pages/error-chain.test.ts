import { describe, expect, it } from "vitest"
import { dictionaryFor } from "../i18n/dictionaries"
import { resolveTemplate, translator } from "../i18n/translate"
import { formatErrorChain, formatInitError, isInitError, safeJson, thrownValue, type Translate } from "./error-chain"

const lookup = translator(dictionaryFor("en"), resolveTemplate)
const t: Translate = (key, params) => lookup(key, params) ?? key
const SEPARATOR = `\n${"─".repeat(40)}\nCaused by:\n`

/** An error with a fixed stack, as the web view would give it. */
function errorWith(message: string, stack: string | undefined, cause?: unknown): Error {
  const error = new Error(message, cause === undefined ? undefined : { cause })
  error.stack = stack
  return error
}

describe("formatInitError", () => {
  it.each([
    ["MCPFailed", { name: "files" }, 'MCP server "files" failed. Note, Larkspan does not support MCP authentication yet.'],
    ["MCPFailed", { name: 3 }, 'MCP server "" failed. Note, Larkspan does not support MCP authentication yet.'],
    ["ProviderAuthError", { providerID: "acme", message: "bad key" }, "Provider authentication failed (acme): bad key"],
    [
      "ProviderAuthError",
      { message: { code: 1 } },
      'Provider authentication failed (unknown): {\n  "code": 1\n}',
    ],
    [
      "APIError",
      { message: "Too many requests", statusCode: 429, isRetryable: true },
      "Too many requests\nStatus: 429\nRetryable: true",
    ],
    ["APIError", { statusCode: "500", responseBody: "oops" }, "API error\nResponse body:\noops"],
    ["APIError", { responseBody: "" }, "API error"],
    [
      "ProviderModelNotFoundError",
      { providerID: "acme", modelID: "big", suggestions: ["bigger", "biggest"] },
      "Model not found: acme/big\nDid you mean: bigger, biggest\nCheck your config (larkspan.json) provider/model names",
    ],
    [
      "ProviderModelNotFoundError",
      { providerID: "acme", modelID: "big", suggestions: [] },
      "Model not found: acme/big\nCheck your config (larkspan.json) provider/model names",
    ],
    ["ProviderInitError", {}, 'Failed to initialize provider "unknown". Check credentials and configuration.'],
    ["ConfigJsonError", { path: "/a/larkspan.json", message: "line 3" }, "Config file at /a/larkspan.json is not valid JSON(C): line 3"],
    ["ConfigJsonError", { path: "/a/larkspan.json", message: "" }, "Config file at /a/larkspan.json is not valid JSON(C)"],
    [
      "ConfigDirectoryTypoError",
      { dir: "agnet", path: "/a", suggestion: "agent" },
      'Directory "agnet" in /a is not valid. Rename the directory to "agent" or remove it. This is a common typo.',
    ],
    ["ConfigFrontmatterError", { path: "/a.md", message: "no end" }, "Failed to parse frontmatter in /a.md:\nno end"],
    [
      "ConfigInvalidError",
      {
        path: "/a/larkspan.json",
        message: "2 problems",
        issues: [
          { message: "Expected string", path: ["agent", "build", "model"] },
          { message: "Unknown key", path: [] },
        ],
      },
      "Config file at /a/larkspan.json is invalid: 2 problems\n↳ Expected string agent.build.model\n↳ Unknown key ",
    ],
    ["ConfigInvalidError", { path: "/a/larkspan.json" }, "Config file at /a/larkspan.json is invalid"],
    ["UnknownError", { message: "plain" }, "plain"],
    ["SomethingNew", { code: 7 }, '{\n  "code": 7\n}'],
  ])("%s %j", (name, data, text) => {
    expect(formatInitError({ name, data }, t)).toBe(text)
  })
})

describe("isInitError", () => {
  it.each([
    [{ name: "APIError", data: {} }, true],
    [{ name: "APIError", data: null }, false],
    [{ name: "APIError", data: "text" }, false],
    [{ data: {} }, false],
    ["APIError", false],
    [null, false],
  ])("%j → %s", (value, expected) => {
    expect(isInitError(value)).toBe(expected)
  })
})

describe("safeJson", () => {
  it("writes an object met a second time as [Circular], even when it is only shared", () => {
    const shared = { x: 1 }
    expect(JSON.parse(safeJson({ a: shared, b: shared }))).toEqual({ a: { x: 1 }, b: "[Circular]" })
    const cyclic: Record<string, unknown> = { name: "loop" }
    cyclic.self = cyclic
    expect(JSON.parse(safeJson(cyclic))).toEqual({ name: "loop", self: "[Circular]" })
  })

  it("writes big integers as decimal text, and values without JSON as their plain text", () => {
    expect(safeJson({ n: 12345678901234567890n })).toBe('{\n  "n": "12345678901234567890"\n}')
    expect(safeJson(undefined)).toBe("undefined")
    expect(safeJson(Symbol("s"))).toBe("Symbol(s)")
  })
})

describe("formatErrorChain", () => {
  it("names nothing as an unknown error", () => {
    expect(formatErrorChain(undefined, t)).toBe("Unknown error")
    expect(formatErrorChain(null, t)).toBe("Unknown error")
  })

  it("writes a server error as its name, then each of its lines", () => {
    const error = { name: "APIError", data: { message: "Too many requests", statusCode: 429, isRetryable: true } }
    expect(formatErrorChain(error, t)).toBe("APIError\nToo many requests\nStatus: 429\nRetryable: true")
  })

  it("writes the header before a stack that does not start with it (as in the web view)", () => {
    const error = errorWith("boom", "render@app.js:1:2\nrun@app.js:3:4")
    expect(formatErrorChain(error, t)).toBe("Error: boom\nrender@app.js:1:2\nrun@app.js:3:4")
  })

  it("writes a stack that starts with the header as it is, and the header alone without a stack", () => {
    expect(formatErrorChain(errorWith("boom", "Error: boom\n    at f (a.js:1:1)"), t)).toBe("Error: boom\n    at f (a.js:1:1)")
    const unnamed = errorWith("", undefined)
    unnamed.name = "TypeError"
    expect(formatErrorChain(unnamed, t)).toBe("TypeError")
  })

  it("follows causes below a separator", () => {
    const error = errorWith("outer", undefined, errorWith("inner", undefined, "root cause"))
    expect(formatErrorChain(error, t)).toBe(
      `Error: outer\n\n${SEPARATOR}Error: inner\n\n${SEPARATOR}root cause`,
    )
  })

  it("adds only the stack frames of a cause that repeats its parent's message", () => {
    const cause = errorWith("same", "Error: same\n    at inner (a.js:9:9)")
    const error = errorWith("same", "Error: same\n    at outer (a.js:1:1)", cause)
    expect(formatErrorChain(error, t)).toBe(`Error: same\n    at outer (a.js:1:1)\n\n${SEPARATOR}    at inner (a.js:9:9)`)
  })

  it("drops a repeating cause with nothing new, and a text or server error equal to the parent's message", () => {
    const bare = errorWith("same", undefined, errorWith("same", undefined))
    expect(formatErrorChain(bare, t)).toBe("Error: same")
    expect(formatErrorChain(errorWith("same", undefined, "same"), t)).toBe("Error: same")
    const server = { name: "UnknownError", data: { message: "same" } }
    expect(formatErrorChain(errorWith("same", undefined, server), t)).toBe("Error: same")
  })

  it("stops at an error already written when the causes form a cycle", () => {
    const first = errorWith("first", undefined)
    const second = errorWith("second", undefined, first)
    first.cause = second
    expect(formatErrorChain(first, t)).toBe(`Error: first\n\n${SEPARATOR}Error: second`)
  })

  it("writes any other cause as JSON", () => {
    const error = errorWith("outer", undefined, { code: "E_IO" })
    expect(formatErrorChain(error, t)).toBe(`Error: outer\n\n${SEPARATOR}{\n  "code": "E_IO"\n}`)
  })
})

describe("thrownValue", () => {
  it("unwraps what the framework wrapped, and keeps real errors", () => {
    const server = { name: "APIError", data: {} }
    expect(thrownValue(new Error("shell text", { cause: "shell text" }))).toBe("shell text")
    expect(thrownValue(new Error("Unknown error", { cause: server }))).toBe(server)
    const own = new Error("outer", { cause: "inner" })
    expect(thrownValue(own)).toBe(own)
    const chained = new Error("Unknown error", { cause: new Error("inner") })
    expect(thrownValue(chained)).toBe(chained)
  })
})
