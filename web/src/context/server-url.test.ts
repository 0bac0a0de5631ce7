import { describe, expect, it } from "vitest"
import { looksComplete, normalizeServerUrl, projectsKey, serverDisplayName } from "./server-url"

describe("server addresses", () => {
  it.each([
    ["  localhost:4096/ ", "http://localhost:4096"],
    ["https://example.com//", "https://example.com"],
    ["http://127.0.0.1:4096", "http://127.0.0.1:4096"],
    ["ftp://host", "http://ftp://host"],
    ["   ", undefined],
    ["", undefined],
  ])("normalizeServerUrl(%j) = %j", (text, expected) => {
    expect(normalizeServerUrl(text)).toBe(expected)
  })

  it.each([
    ["http://localhost:4096", "local"],
    ["http://localhost:1", "local"],
    ["https://127.0.0.1:9999", "local"],
    ["http://127.0.0.1", "local"],
    ["http://[::1]:4096", "http://[::1]:4096"],
    ["http://localhost.example.com", "http://localhost.example.com"],
    ["https://remote:4096", "https://remote:4096"],
    ["", ""],
  ])("projectsKey(%j) = %j", (url, expected) => {
    expect(projectsKey(url)).toBe(expected)
  })

  it("names a server by its address without scheme", () => {
    expect(serverDisplayName("https://example.com:4096/")).toBe("example.com:4096")
    expect(serverDisplayName(undefined)).toBe("")
  })

  it.each([
    ["local", false],
    ["localhost", true],
    ["127.0.0.1", true],
    ["example.com", true],
    ["myhost:4096", true],
    ["myhost", false],
  ])("looksComplete(%j) = %j", (text, expected) => {
    expect(looksComplete(text)).toBe(expected)
  })
})
