import { describe, expect, it, vi } from "vitest"
import { createShellFetch, type ServerCredentials } from "./http"

const SERVER = "http://127.0.0.1:4096"
const EXPECTED = `Basic ${btoa("ferncast:s3cret")}`

function credentials(password: string | null, url: string | null = SERVER): ServerCredentials {
  return { url: () => url, password: () => password }
}

/** The "Authorization" header the transport received. */
async function sentAuthorization(creds: ServerCredentials, input: RequestInfo | URL, init?: RequestInit) {
  const transport = vi.fn(async (_input: RequestInfo | URL, _init?: RequestInit) => new Response("ok"))
  await createShellFetch(creds, transport)(input, init)
  const [sentInput, sentInit] = transport.mock.calls[0]!
  return new Request(sentInput, sentInit).headers.get("authorization")
}

describe("the bridge's fetch", () => {
  it.each<{ name: string; creds: ServerCredentials; input: () => RequestInfo | URL; init?: RequestInit; expected: string | null }>([
    { name: "no password", creds: credentials(null), input: () => `${SERVER}/session`, expected: null },
    { name: "the server's origin", creds: credentials("s3cret"), input: () => `${SERVER}/session?x=1`, expected: EXPECTED },
    { name: "a URL object to the server", creds: credentials("s3cret"), input: () => new URL(`${SERVER}/a`), expected: EXPECTED },
    { name: "another port", creds: credentials("s3cret"), input: () => "http://127.0.0.1:4097/session", expected: null },
    { name: "another host", creds: credentials("s3cret"), input: () => "https://example.com/", expected: null },
    { name: "another scheme", creds: credentials("s3cret"), input: () => "https://127.0.0.1:4096/", expected: null },
    {
      name: "a Request object to the server",
      creds: credentials("s3cret"),
      input: () => new Request(`${SERVER}/x`, { headers: { "x-a": "1" } }),
      expected: EXPECTED,
    },
    {
      name: "init headers replace the caller's own authorization",
      creds: credentials("s3cret"),
      input: () => `${SERVER}/x`,
      init: { headers: { Authorization: "Bearer other" } },
      expected: EXPECTED,
    },
    { name: "a Request object elsewhere", creds: credentials("s3cret"), input: () => new Request("http://other:1/"), expected: null },
  ])("$name", async (row) => {
    expect(await sentAuthorization(row.creds, row.input(), row.init)).toBe(row.expected)
  })

  it("copies init headers instead of changing the caller's", async () => {
    const headers = { "x-keep": "1" }
    const init = { headers }
    await sentAuthorization(credentials("s3cret"), `${SERVER}/x`, init)
    expect(init.headers).toBe(headers)
    expect(headers).toEqual({ "x-keep": "1" })
  })

  it("keeps the other headers of a Request object", async () => {
    const transport = vi.fn(async (_input: RequestInfo | URL, _init?: RequestInit) => new Response("ok"))
    await createShellFetch(credentials("s3cret"), transport)(new Request(`${SERVER}/x`, { headers: { "x-a": "1" } }))
    const sent = transport.mock.calls[0]![0] as Request
    expect([sent.headers.get("x-a"), sent.headers.get("authorization")]).toEqual(["1", EXPECTED])
  })
})
