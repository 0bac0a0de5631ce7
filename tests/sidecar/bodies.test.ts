// The stand-in's request bodies: credentials and the announced size are judged on the head, so a
// stranger's or an oversized body is answered without being read into memory.

import { connect } from "node:net"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { type Standin, startStandin } from "./standin"

let standin: Standin

beforeAll(async () => {
  standin = await startStandin()
})

afterAll(async () => {
  await standin?.dispose()
})

/**
 * Sends a request head (and optionally part of a body) over a raw connection and returns the status
 * line of the answer, which must come while the rest of the announced body has not been sent.
 */
function statusFor(head: string[], body = ""): Promise<string> {
  const { hostname, port } = new URL(standin.baseUrl)
  return new Promise((done, fail) => {
    const socket = connect(Number(port), hostname)
    let received = ""
    const timer = setTimeout(() => {
      socket.destroy()
      fail(new Error(`no answer while the body was held back; received ${JSON.stringify(received)}`))
    }, 5_000)
    socket.on("data", (chunk) => {
      received += chunk.toString("latin1")
      const end = received.indexOf("\r\n")
      if (end === -1) return
      clearTimeout(timer)
      socket.destroy()
      done(received.slice(0, end))
    })
    socket.on("error", (error) => {
      clearTimeout(timer)
      fail(error)
    })
    socket.write([...head, "", ""].join("\r\n") + body)
  })
}

const MiB = 1024 * 1024

describe("request bodies", () => {
  it("answers from the head alone: 401 without credentials, 413 above 16 MiB", async () => {
    const cases = [
      { name: "no credentials", auth: [], length: 64 * MiB, status: 401 },
      { name: "wrong credentials", auth: ["Authorization: Basic Zm9vOmJhcg=="], length: 64 * MiB, status: 401 },
      { name: "over the limit", auth: [`Authorization: ${standin.authorization}`], length: 16 * MiB + 1, status: 413 },
    ]
    for (const c of cases) {
      const status = await statusFor(
        ["PUT /auth/stub HTTP/1.1", "Host: 127.0.0.1", ...c.auth, "Content-Type: application/json", `Content-Length: ${c.length}`],
        '{"type":"api","key":"',
      )
      expect(status, c.name).toBe(`HTTP/1.1 ${c.status} ${c.status === 401 ? "Unauthorized" : "Payload Too Large"}`)
    }
  })

  it("answers 413 to a body without a length once it passes 16 MiB", async () => {
    const chunk = "x".repeat(MiB)
    const chunks = Array.from({ length: 17 }, () => `${chunk.length.toString(16)}\r\n${chunk}\r\n`).join("")
    const status = await statusFor(
      ["PUT /auth/stub HTTP/1.1", "Host: 127.0.0.1", `Authorization: ${standin.authorization}`, "Transfer-Encoding: chunked"],
      chunks,
    )
    expect(status).toBe("HTTP/1.1 413 Payload Too Large")
  })

  it("still takes a body within the limit, and still answers afterwards", async () => {
    const key = "k".repeat(MiB)
    const put = await standin.fetch(`${standin.baseUrl}/auth/stub`, {
      method: "PUT",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ type: "api", key }),
    })
    expect(put.status).toBe(200)
    const health = await standin.fetch(`${standin.baseUrl}/global/health`)
    expect(health.status).toBe(200)
  })
})
