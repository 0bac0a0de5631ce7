// A turn streaming 50 text chunks a second for 30 s below 200 earlier turns: time to the first
// painted frame of the session (its newest turn on screen), the time until the idle backfill has
// drawn every earlier turn, and frame times while the answer streams (longest, p95). In Chromium,
// the real `MessageTimeline` over a synthetic store, windowed and backfilled as the session page
// does; in the application, a session of the stand-in on the session page. Run:
//   NODE_ENV=production LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/timeline/vitest.config.ts
// (NODE_ENV for the production build of the Chromium page). LARKSPAN_TIMELINE_SECONDS shortens
// the Chromium stream.
import { mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { fileURLToPath } from "node:url"
import { build, preview } from "vite"
import { it } from "vitest"
import { launchChromium } from "../../tests/browser/chromium"
import { launchApp, waitOnPage } from "../../tests/e2e/harness"
import type { BenchResult } from "./page/page"

const config = fileURLToPath(new URL("./page/vite.config.ts", import.meta.url))
const seconds = Number(process.env.LARKSPAN_TIMELINE_SECONDS ?? 30)

const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))]!
}

it("streams below 200 earlier turns in Chromium", async () => {
  await build({ configFile: config, mode: "production", logLevel: "warn" })
  const server = await preview({ configFile: config, logLevel: "warn", preview: { host: "127.0.0.1", port: 0 } })
  const chromium = await launchChromium()
  try {
    const page = await chromium.context.newPage()
    await page.setViewportSize({ width: 1200, height: 800 })
    await page.goto(server.resolvedUrls!.local[0]!)
    await page.locator("body[data-ready]").waitFor({ state: "attached" })
    const result = await page.evaluate(
      (secs) => window.timelineBench.run({ turns: 200, chunksPerSecond: 50, seconds: secs }),
      seconds,
    ) as BenchResult
    const over50 = result.frames.filter((frame) => frame > 50).length
    console.log(
      `timeline, Chromium: first paint of a 200-turn session ${result.firstPaintMs.toFixed(0)} ms (target 500), ` +
        `every turn drawn after ${result.backfillMs.toFixed(0)} ms; ` +
        `${result.chunks} chunks over ${seconds} s, ${result.frames.length} frames: p95 ${percentile(result.frames, 0.95).toFixed(1)} ms (target 16), ` +
        `longest ${Math.max(...result.frames).toFixed(1)} ms (target 50), ${over50} frames over 50 ms`,
    )
  } finally {
    await chromium.close()
    await server.close()
  }
})

it("streams below 200 earlier turns in the application", async () => {
  // 20 ms between chunks: 50 updates a second; "stream 36" is about 1,500 chunks, 30 s.
  const app = await launchApp({ env: { LARKSPAN_STANDIN_CHUNK_MS: "20" } })
  const directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-bench-timeline-")))
  try {
    const { url, password } = await waitOnPage<{ url: string; password: string }>(
      app,
      `const main = document.querySelector('[data-component=app]')
      if (main?.dataset.connection !== "open") return null
      return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
    )
    const request = <T>(method: string, path: string, body?: unknown) =>
      app.session.execute<T>(
        `const [url, method, directory, body, password] = args
        const response = await window.__PLATFORM__.http.fetch(url, {
          method,
          headers: { Authorization: "Basic " + btoa("ferncast:" + password), "Content-Type": "application/json", "x-ferncast-directory": directory },
          body: body == null ? undefined : JSON.stringify(body),
        })
        if (!response.ok) throw new Error(method + " " + url + ": " + response.status)
        return await response.json()`,
        `${url}${path}`,
        method,
        directory,
        body,
        password,
      )
    const session = await request<{ id: string }>("POST", "/session", { title: "Benchmark" })
    for (let turn = 0; turn < 200; turn++) {
      await request("POST", `/session/${session.id}/message`, { parts: [{ type: "text", text: `quick turn ${turn}` }] })
    }

    // First paint: from the navigation to the frame after the one that showed the session's newest
    // turn on screen; then the backfill's end: the frame after every turn is drawn.
    const path = `/${Buffer.from(directory).toString("base64url")}/session/${session.id}`
    const opening = await app.session.execute<{ firstPaint: number; stages: Record<string, number> }>(
      `const start = performance.now()
      const frame = () => new Promise((resolve) => requestAnimationFrame(resolve))
      // Where the time before the first paint goes: when each stage was first seen, checked each
      // frame (a stage that comes and goes within one frame is seen at the next).
      const stages = {}
      const note = (name, reached) => { if (!(name in stages) && reached) stages[name] = Math.round(performance.now() - start) }
      const watchStages = () => {
        const store = window.__LARKSPAN_SYNC__?.directory(args[1])
        note("session page", document.querySelector("[data-component=session-page]"))
        note("directory store complete", store?.status === "complete")
        note("messages in the store", (store?.message[args[2]]?.length ?? 0) >= 400)
        note("a turn on the page", document.querySelector("[data-message-id]"))
        if (!("a turn on the page" in stages)) requestAnimationFrame(watchStages)
      }
      const shown = () => {
        const column = document.querySelector("[data-slot=message-timeline-scroll]")
        // The window holds the newest turns: its last is the session's newest.
        const turns = document.querySelectorAll("[data-message-id]")
        const newest = turns[turns.length - 1]
        if (!column || !newest) return false
        const view = column.getBoundingClientRect()
        const turn = newest.getBoundingClientRect()
        return turn.bottom > view.top && turn.top < view.bottom && turn.height > 0
      }
      // The backfill's end is noted by the page itself: it can outlast a driver's script.
      window.__opening = { backfill: 0 }
      const watch = () => {
        if (document.querySelectorAll("[data-message-id]").length >= 200) {
          requestAnimationFrame(() => (window.__opening.backfill = performance.now() - start))
        } else requestAnimationFrame(watch)
      }
      history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))
      requestAnimationFrame(watch)
      watchStages()
      while (!shown()) {
        if (performance.now() - start > 25000) throw new Error("the newest turn never showed")
        await frame()
      }
      await frame()
      // The session page's code, when it loaded on this navigation: its own marks.
      for (const step of ["load-start", "load-end"])
        for (const mark of performance.getEntriesByName("session-page:" + step))
          if (mark.startTime >= start) stages["page code " + step] = Math.round(mark.startTime - start)
      return { firstPaint: performance.now() - start, stages }`,
      path,
      directory,
      session.id,
    )
    const firstPaint = opening.firstPaint
    const backfill = await waitOnPage<number>(app, `return window.__opening.backfill || null`, 180_000)

    // The same page idle for 3 s: the frame rate the web view gives without any update.
    const idle = (
      await app.session.execute<number[]>(
        `const frames = []
        let last = performance.now()
        const end = last + 3000
        await new Promise((resolve) => {
          const frame = (now) => { frames.push(now - last); last = now; now < end ? requestAnimationFrame(frame) : resolve() }
          requestAnimationFrame(frame)
        })
        return frames`,
      )
    ).slice(1)

    await app.session.execute(
      `window.__frames = []
      let last = performance.now()
      const frame = (now) => { window.__frames.push(now - last); last = now; if (!window.__framesStop) requestAnimationFrame(frame) }
      requestAnimationFrame(frame)`,
    )
    // The end is seen through the page's event hook: polling a copy of the store (tens of
    // milliseconds each for a session this size) would put the copying into the frames.
    await app.session.execute(
      `window.__streamEnded = false
      window.__LARKSPAN_EVENTS__.listen((_name, payload) => {
        if (payload.type === "session.status" && payload.properties.sessionID === args[0] && payload.properties.status?.type === "idle") {
          window.__streamEnded = true
        }
      })`,
      session.id,
    )
    void request("POST", `/session/${session.id}/message`, { parts: [{ type: "text", text: "quick stream 36" }] }).catch(() => undefined)
    await waitOnPage(app, `return document.querySelectorAll("[data-message-id]").length >= 201`, 20_000)
    await waitOnPage(app, "return window.__streamEnded", 120_000)
    const frames = (await app.session.execute<number[]>("window.__framesStop = true; return window.__frames")).slice(1)
    const over50 = frames.filter((frame) => frame > 50).length
    console.log(
      `timeline, application: first paint of a 200-turn session ${firstPaint.toFixed(0)} ms (target 500), ` +
        `every turn drawn after ${backfill.toFixed(0)} ms; ` +
        `${frames.length} frames while "stream 36" streamed: p95 ${percentile(frames, 0.95).toFixed(1)} ms (target 16), ` +
        `longest ${Math.max(...frames).toFixed(1)} ms (target 50), ${over50} frames over 50 ms; ` +
        `idle beforehand: ${idle.length} frames in 3 s, p95 ${percentile(idle, 0.95).toFixed(1)} ms; ` +
        `stages of the opening (ms): ${Object.entries(opening.stages).map(([name, ms]) => `${name} ${ms}`).join(", ")}`,
    )
  } finally {
    await app.stop()
    rmSync(directory, { recursive: true, force: true })
  }
})
