import { createHash } from "node:crypto"
import { createServer, type Server } from "node:http"
import type { AddressInfo } from "node:net"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { freePort, launchApp, type RunningApp } from "./harness"

// Bytes that differ by position, so that a lost, doubled or reordered block changes the checksum.
function patterned(total: number): Buffer {
  const bytes = Buffer.alloc(total)
  for (let i = 0; i < total; i++) bytes[i] = (i * 7 + (i >> 12)) & 0xff
  return bytes
}
const PATTERNED_MB = 20
const patternedBody = patterned(PATTERNED_MB << 20)

// A small agent-like server: JSON echo, an endless event stream, large bodies, a body cut short.
function startServer(): Promise<Server> {
  const server = createServer((req, res) => {
    const url = new URL(req.url ?? "/", "http://127.0.0.1")
    if (url.pathname === "/echo") {
      const parts: Buffer[] = []
      req.on("data", (p) => parts.push(p))
      req.on("end", () => {
        res.writeHead(201, "Made", { "content-type": "application/json", "x-probe": "yes" })
        res.end(JSON.stringify({ method: req.method, body: Buffer.concat(parts).toString(), auth: req.headers.authorization ?? null }))
      })
      return
    }
    if (url.pathname === "/events") {
      res.writeHead(200, { "content-type": "text/event-stream", "cache-control": "no-cache" })
      res.flushHeaders()
      let n = 0
      const timer = setInterval(() => res.write(`data: ${JSON.stringify({ n: n++, at: Date.now() })}\n\n`), 100)
      req.on("close", () => clearInterval(timer))
      return
    }
    if (url.pathname === "/big") {
      const chunk = Buffer.alloc(1 << 16, 0x61)
      const total = Number(url.searchParams.get("mb") ?? "8") << 20
      res.writeHead(200, { "content-type": "application/octet-stream", "content-length": String(total) })
      let sent = 0
      const pump = () => {
        while (sent < total) {
          sent += chunk.length
          if (!res.write(chunk)) return res.once("drain", pump)
        }
        res.end()
      }
      pump()
      return
    }
    if (url.pathname === "/patterned") {
      res.writeHead(200, { "content-type": "application/octet-stream", "content-length": String(patternedBody.length) })
      res.end(patternedBody)
      return
    }
    if (url.pathname === "/cut") {
      // Promises 4 MB, sends 1 MB, then drops the connection.
      res.writeHead(200, { "content-type": "application/octet-stream", "content-length": String(4 << 20) })
      res.write(Buffer.alloc(1 << 20, 0x63), () => setTimeout(() => res.destroy(), 100))
      return
    }
    res.writeHead(404).end("missing")
  })
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)))
}

describe("page-facing plug-ins on the running application", () => {
  let app: RunningApp
  let server: Server
  let base: string

  beforeAll(async () => {
    server = await startServer()
    base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`
    // A proxy that does not exist: loopback requests must not try it.
    const deadProxy = `http://127.0.0.1:${await freePort()}`
    app = await launchApp()
  })
  afterAll(async () => {
    await app?.stop()
    server?.close()
  })

  it("sends a JSON request and answers a real Response", async () => {
    const result = await app.session.execute<Record<string, unknown>>(`
      const response = await window.__PLATFORM__.http.fetch(args[0] + "/echo", {
        method: "POST", headers: { "content-type": "application/json", authorization: "Basic abc" },
        body: JSON.stringify({ hello: "wörld" }) })
      return { isResponse: response instanceof Response, stream: response.body instanceof ReadableStream,
               status: response.status, statusText: response.statusText, url: response.url,
               probe: response.headers.get("x-probe"), json: await response.json() }`, base)
    expect(result).toEqual({
      isResponse: true, stream: true, status: 201, statusText: "Made", url: `${base}/echo`, probe: "yes",
      json: { method: "POST", body: JSON.stringify({ hello: "wörld" }), auth: "Basic abc" },
    })
  })

  it("streams an event stream for several seconds, chunk by chunk", async () => {
    const events = await app.session.execute<number[]>(`
      const response = await window.__PLATFORM__.http.fetch(args[0] + "/events")
      const reader = response.body.getReader()
      const decoder = new TextDecoder()
      const seen = []
      const until = Date.now() + 3000
      let text = ""
      while (Date.now() < until) {
        const { value, done } = await reader.read()
        if (done) break
        text += decoder.decode(value, { stream: true })
        let cut
        while ((cut = text.indexOf("\\n\\n")) >= 0) {
          seen.push(JSON.parse(text.slice(6, cut)).n)
          text = text.slice(cut + 2)
        }
      }
      await reader.cancel()
      return seen`, base)
    expect(events.length).toBeGreaterThanOrEqual(20)
    expect(events).toEqual(events.map((_, i) => i))
  })

  it("aborts in the middle of a stream with an AbortError and frees the transfer", async () => {
    const outcome = await app.session.execute<{ before: string; after: string; got: number }>(`
      const controller = new AbortController()
      const response = await window.__PLATFORM__.http.fetch(args[0] + "/events", { signal: controller.signal })
      const reader = response.body.getReader()
      const first = await reader.read()
      setTimeout(() => controller.abort(), 250)
      let after = "none"
      try { for (;;) { const r = await reader.read(); if (r.done) break } } catch (e) { after = e.name }
      let before = "none"
      try { await window.__PLATFORM__.http.fetch(args[0] + "/events", { signal: AbortSignal.abort() }) } catch (e) { before = e.name }
      return { before, after, got: first.value.length }`, base)
    expect(outcome.after).toBe("AbortError")
    expect(outcome.before).toBe("AbortError")
    expect(outcome.got).toBeGreaterThan(0)
  })

  it("refuses other schemes and reports transport failures as TypeError 'Failed to fetch'", async () => {
    const refusedPort = await freePort()
    const errors = await app.session.execute<string[]>(`
      const out = []
      for (const url of ["file:///etc/passwd", "ftp://127.0.0.1/x", "http://127.0.0.1:" + args[0] + "/"]) {
        try { await window.__PLATFORM__.http.fetch(url); out.push("resolved") }
        catch (e) { out.push(e.name + ": " + e.message) }
      }
      return out`, refusedPort)
    expect(errors[0]).toMatch(/^TypeError: Failed to fetch: plugin:http\|fetch: url not allowed .*file:\/\/\/etc\/passwd/)
    expect(errors[1]).toMatch(/^TypeError: Failed to fetch: .*ftp:\/\/127\.0\.0\.1\/x/)
    expect(errors[2]).toMatch(/^TypeError: Failed to fetch: error sending request/)
  })

  it("reads a large body whole", async () => {
    const size = await app.session.execute<number>(`
      const response = await window.__PLATFORM__.http.fetch(args[0] + "/big?mb=8")
      return (await response.arrayBuffer()).byteLength`, base)
    expect(size).toBe(8 << 20)
  })

  it("streams a large body intact through the application's own origin", async () => {
    const result = await app.session.execute<{ size: number; sha256: string; readByCommand: string }>(`
      const invoke = window.__PLATFORM__.core.invoke
      // Transfer ids are sequential: learn the one the next fetch gets.
      const probe = await invoke("plugin:http|fetch", { clientConfig: { method: "GET", url: args[0] + "/json", headers: [] } })
      await invoke("plugin:http|fetch_cancel", { rid: probe })
      const response = await window.__PLATFORM__.http.fetch(args[0] + "/patterned")
      // The body streams from the route (and may have ended already), so the pull command gets none
      // of it; had the body stayed with the shell, this read would have taken its first bytes.
      let readByCommand = "resolved"
      try { await invoke("plugin:http|fetch_read_body", { rid: probe + 1 }) } catch (e) { readByCommand = String(e.message ?? e) }
      const bytes = await response.arrayBuffer()
      const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes))
      return { size: bytes.byteLength, sha256: Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join(""), readByCommand }`, base)
    expect(result).toEqual({
      size: PATTERNED_MB << 20,
      sha256: createHash("sha256").update(patternedBody).digest("hex"),
      readByCommand: expect.stringMatching(/is being read already|was not found/),
    })
  })

  it("opens a streamed body only with its own token, and only once", async () => {
    const statuses = await app.session.execute<Record<string, number>>(`
      const invoke = window.__PLATFORM__.core.invoke
      const rid = await invoke("plugin:http|fetch", { clientConfig: { method: "GET", url: args[0] + "/events", headers: [] } })
      const head = await invoke("plugin:http|fetch_send", { rid })
      const route = (id, token) => fetch("/__platform/http-body/" + id + "/" + token, { cache: "no-store" })
      const flipped = head.bodyToken.slice(0, -1) + (head.bodyToken.endsWith("0") ? "1" : "0")
      const out = {}
      out.wrong = (await route(rid, flipped)).status
      out.missing = (await route(rid, "")).status
      out.otherRid = (await route(rid + 1000, head.bodyToken)).status
      const right = await route(rid, head.bodyToken)
      out.right = right.status
      out.firstChunk = (await right.body.getReader().read()).value.length > 0 ? 1 : 0
      out.reused = (await route(rid, head.bodyToken)).status
      await invoke("plugin:http|fetch_cancel", { rid })
      return out`, base)
    expect(statuses).toEqual({ wrong: 404, missing: 404, otherRid: 404, right: 200, firstChunk: 1, reused: 404 })
  })

  it("errors the page's stream when the transfer fails in the middle of the body", async () => {
    const outcome = await app.session.execute<{ received: number; error: string }>(`
      const response = await window.__PLATFORM__.http.fetch(args[0] + "/cut")
      const reader = response.body.getReader()
      let received = 0, error = "none"
      try { for (;;) { const r = await reader.read(); if (r.done) break; received += r.value.length } }
      catch (e) { error = e.name }
      return { received, error }`, base)
    expect(outcome.error).toBe("TypeError")
    expect(outcome.received).toBeLessThan(4 << 20)
  })

  it("refuses commands outside the allowed list and answers those inside it", async () => {
    await expect(app.invoke("plugin:clipboard-manager|write_text", { text: "x" })).rejects.toThrow(
      "plugin:clipboard-manager|write_text not allowed",
    )
    await expect(app.invoke("plugin:http|fetch_read_body", { rid: 999999 })).rejects.toThrow("was not found")
    await expect(app.invoke("plugin:tray|new", {})).rejects.toThrow("tray.new is not supported on this platform")
    expect(await app.invoke("plugin:os|os_type")).toBe("linux")
    expect(await app.invoke("plugin:window|title")).toBe("Larkspan")
  })

  it("gives the page its window helpers, zoom and a soft-failing notification", async () => {
    const result = await app.session.execute<Record<string, unknown>>(`
      const current = window.__PLATFORM__.window.getCurrent()
      await window.__PLATFORM__.webview.setZoom(1.2)
      await window.__PLATFORM__.webview.setZoom(1)
      await current.setTheme("dark")
      const theme = await current.theme()
      await current.setTheme(null)
      return { label: current.label, theme, size: await current.innerSize(),
               granted: await window.__PLATFORM__.notification.isPermissionGranted(),
               notified: await window.__PLATFORM__.notification.sendNotification({ title: "t", body: "b" }) }`)
    expect(result).toMatchObject({ label: "main", theme: "dark", granted: true, notified: null })
    expect((result.size as { width: number }).width).toBeGreaterThan(0)
  })
})
