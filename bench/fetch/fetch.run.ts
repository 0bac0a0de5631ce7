// Through the shell's HTTP plug-in versus the page's own fetch, side by side in one run against
// one local server: small JSON answers per second, a 50 MB download, and event-stream latency
// (server write to page read). Run:
//   LARKSPAN_BIN_DIR=build-issue7/bin xvfb-run -a npx vitest run -c bench/fetch/vitest.config.ts
import { createServer, type Server } from "node:http"
import type { AddressInfo } from "node:net"
import { performance } from "node:perf_hooks"
import { afterAll, beforeAll, it } from "vitest"
import { launchApp, type RunningApp } from "../../tests/e2e/harness"

const BIG = 50 << 20

function now(): number {
  return performance.timeOrigin + performance.now()
}

function startServer(): Promise<Server> {
  const block = Buffer.alloc(1 << 16, 0x62)
  const server = createServer((req, res) => {
    const cors = { "access-control-allow-origin": "*" }
    if (req.url === "/json") {
      res.writeHead(200, { ...cors, "content-type": "application/json" })
      return res.end('{"ok":true,"items":[1,2,3]}')
    }
    if (req.url === "/big") {
      res.writeHead(200, { ...cors, "content-type": "application/octet-stream", "content-length": String(BIG) })
      let sent = 0
      const pump = () => {
        while (sent < BIG) {
          sent += block.length
          if (!res.write(block)) return res.once("drain", pump)
        }
        res.end()
      }
      return pump()
    }
    if (req.url === "/events") {
      res.writeHead(200, { ...cors, "content-type": "text/event-stream" })
      res.flushHeaders()
      const timer = setInterval(() => res.write(`data: ${now()}\n\n`), 20)
      req.on("close", () => clearInterval(timer))
      return
    }
    res.writeHead(404, cors).end()
  })
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)))
}

// One measuring script, run with either the page's fetch or the plug-in's.
const MEASURE = `
  const [base, which] = args
  const doFetch = which === "plugin" ? window.__PLATFORM__.http.fetch : window.fetch.bind(window)
  const out = {}
  for (let i = 0; i < 50; i++) await (await doFetch(base + "/json")).json()
  let t = performance.now(), n = 0
  while (performance.now() - t < 3000) { await (await doFetch(base + "/json")).json(); n++ }
  out.rps = n / ((performance.now() - t) / 1000)
  t = performance.now()
  const reader = (await doFetch(base + "/big")).body.getReader()
  let bytes = 0
  for (;;) { const r = await reader.read(); if (r.done) break; bytes += r.value.length }
  out.mbps = bytes / (1 << 20) / ((performance.now() - t) / 1000)
  const stream = (await doFetch(base + "/events")).body.getReader()
  const decoder = new TextDecoder()
  const lat = []
  let text = ""
  while (lat.length < 300) {
    const r = await stream.read()
    const at = performance.timeOrigin + performance.now()
    text += decoder.decode(r.value, { stream: true })
    let cut
    while ((cut = text.indexOf("\\n\\n")) >= 0) { lat.push(at - Number(text.slice(6, cut))); text = text.slice(cut + 2) }
  }
  await stream.cancel()
  lat.sort((a, b) => a - b)
  out.p50 = lat[Math.floor(lat.length * 0.5)]
  out.p99 = lat[Math.floor(lat.length * 0.99)]
  return out`

interface Figures {
  rps: number
  mbps: number
  p50: number
  p99: number
}

let app: RunningApp
let server: Server

beforeAll(async () => {
  server = await startServer()
  app = await launchApp()
})
afterAll(async () => {
  await app?.stop()
  server?.close()
})

it("measures the plug-in against the page's own fetch", async () => {
  const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`
  const direct = await app.session.execute<Figures>(MEASURE, base, "direct")
  const plugin = await app.session.execute<Figures>(MEASURE, base, "plugin")
  const row = (name: string, d: number, p: number, unit: string, ratio: string) =>
    console.log(`${name.padEnd(22)} direct ${d.toFixed(2).padStart(9)} ${unit.padEnd(6)} plug-in ${p.toFixed(2).padStart(9)} ${unit.padEnd(6)} ${ratio}`)
  row("small JSON", direct.rps, plugin.rps, "req/s", `ratio ${(plugin.rps / direct.rps).toFixed(2)}`)
  row("50 MB download", direct.mbps, plugin.mbps, "MB/s", `ratio ${(plugin.mbps / direct.mbps).toFixed(2)}`)
  row("event latency p50", direct.p50, plugin.p50, "ms", `added ${(plugin.p50 - direct.p50).toFixed(3)} ms`)
  row("event latency p99", direct.p99, plugin.p99, "ms", `added ${(plugin.p99 - direct.p99).toFixed(3)} ms`)
})
