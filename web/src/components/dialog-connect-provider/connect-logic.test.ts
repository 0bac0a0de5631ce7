import { describe, expect, it } from "vitest"
import { confirmationCode, failureText, goBackTarget, isOpenableAddress, remainingPending, signInMethods } from "./connect-logic"

describe("connect dialog logic", () => {
  it.each<[string, string, string]>([
    ["a label, a colon and a code", "Enter code: ABCD-1234", "ABCD-1234"],
    ["a code between two colons", "Code: WXYZ : then press continue", "WXYZ"],
    ["no colon", "  Approve in the browser ", "Approve in the browser"],
    ["nothing after the colon", "Code:", ""],
  ])("confirmation code of %s", (_name, instructions, code) => {
    expect(confirmationCode(instructions)).toBe(code)
  })

  it.each<[string, Parameters<typeof goBackTarget>[0], "providers" | "methods"]>([
    ["one method, even when chosen and authorized", { methodCount: 1, methodIndex: 0, authorization: { method: "code", url: "https://a.test", instructions: "" } }, "providers"],
    ["two methods, the first chosen", { methodCount: 2, methodIndex: 0, authorization: undefined }, "methods"],
    ["two methods, the second authorized", { methodCount: 2, methodIndex: 1, authorization: { method: "auto", url: "https://a.test", instructions: "" } }, "methods"],
    ["two methods, none chosen", { methodCount: 2, methodIndex: undefined, authorization: undefined }, "providers"],
  ])("Back with %s", (_name, state, target) => {
    expect(goBackTarget(state)).toBe(target)
  })

  it.each<[unknown, boolean]>([
    ["https://auth.example.test/authorize?x=1", true],
    ["http://127.0.0.1:4096/__standin/oauth/demo", true],
    ["javascript:alert(1)", false],
    ["file:///etc/passwd", false],
    ["larkspan://auth", false],
    ["not an address", false],
    [undefined, false],
  ])("address %s may be opened: %s", (url, openable) => {
    expect(isOpenableAddress(url)).toBe(openable)
  })

  it("keeps the spinner until 1,000 ms after the request began", () => {
    expect(remainingPending(1000, 1300)).toBe(700)
    expect(remainingPending(1000, 2500)).toBe(0)
  })

  it("uses an API key when the server lists no method", () => {
    expect(signInMethods(undefined, "API key")).toEqual([{ type: "api", label: "API key" }])
    expect(signInMethods([{ type: "oauth", label: "Browser" }], "API key")).toEqual([{ type: "oauth", label: "Browser" }])
  })

  it("reads the server's message, else the fallback", () => {
    expect(failureText({ data: { message: "Invalid code" } }, "Request failed")).toBe("Invalid code")
    expect(failureText("plain refusal", "Request failed")).toBe("plain refusal")
    expect(failureText({}, "Request failed")).toBe("Request failed")
  })
})
