import { afterEach, describe, expect, it, vi } from "vitest"
import { checkServerHealth } from "./server-health"

afterEach(() => {
  vi.useRealTimers()
})

const json = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } })

describe("checkServerHealth", () => {
  it.each([
    ["a healthy body with its version", () => json({ healthy: true, version: "1.1.53" }), { healthy: true, version: "1.1.53" }, 1],
    ["healthy false in a 200 answer, not retried", () => json({ healthy: false }), { healthy: false }, 1],
    ["a body whose healthy is not exactly true", () => json({ healthy: "yes" }), { healthy: false }, 1],
    ["an HTTP error status, not retried", () => json({ healthy: false }, 503), { healthy: false }, 1],
    ["a network type error, tried three times", () => Promise.reject(new TypeError("Load failed")), { healthy: false }, 3],
    ["a message naming a refused connection", () => Promise.reject(new Error("connect ECONNREFUSED")), { healthy: false }, 3],
    ["a failure that is not an error object", () => Promise.reject("offline"), { healthy: false }, 1],
    ["an abort error", () => Promise.reject(new DOMException("stop", "AbortError")), { healthy: false }, 1],
    ["another error", () => Promise.reject(new Error("bad certificate")), { healthy: false }, 1],
  ])("%s", async (_name, answer, expected, attempts) => {
    vi.useFakeTimers()
    const times: number[] = []
    const fetch = vi.fn((url: string) => {
      expect(url).toBe("http://h:1/global/health")
      times.push(Date.now())
      return answer() as Promise<Response>
    })
    const result = checkServerHealth("http://h:1", fetch)
    await vi.runAllTimersAsync()
    expect(await result).toEqual(expected)
    expect(fetch).toHaveBeenCalledTimes(attempts)
    if (attempts === 3) expect([times[1]! - times[0]!, times[2]! - times[1]!]).toEqual([100, 200])
  })

  it("stops at the 3 second limit shared by all attempts", async () => {
    vi.useFakeTimers()
    let calls = 0
    const fetch = (_url: string, init?: RequestInit) => {
      calls++
      return new Promise<Response>((_resolve, reject) => {
        // The first attempt fails fast; the second hangs past the limit, ignoring its signal.
        void init
        if (calls === 1) reject(new TypeError("Load failed"))
      })
    }
    const start = Date.now()
    const result = checkServerHealth("http://h:1", fetch)
    await vi.runAllTimersAsync()
    expect(await result).toEqual({ healthy: false })
    expect(calls).toBe(2)
    expect(Date.now() - start).toBe(3000)
  })
})
