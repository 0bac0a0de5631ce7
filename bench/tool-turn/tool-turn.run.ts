// A turn of 200 tool calls (the stand-in's `toolcalls 200`), its steps open: frame times while it
// streams and while the finished turn scrolls from bottom to top and back; in the application also
// the first paint when the session is opened again. In Chromium, the real session page over a fake
// server that plays the same calls; in the application, the stand-in. Targets: p95 at most 16 ms,
// no frame over 50 ms, reopening at most 500 ms. Run:
//   NODE_ENV=production LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/tool-turn/vitest.config.ts
// (NODE_ENV for the production build of the Chromium page). LARKSPAN_TOOL_TURN_TRACE=FILE also
// writes a Chromium performance trace of the streaming and scrolling to FILE, with the script's
// samples when LARKSPAN_TOOL_TURN_TRACE_JS is set (they slow the page down).
import { mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { fileURLToPath } from "node:url"
import { build, preview } from "vite"
import { it } from "vitest"
import { launchChromium } from "../../tests/browser/chromium"
import { startTrace } from "../common/chromium-trace"
import { launchApp, waitOnPage } from "../../tests/e2e/harness"
import { type PageServer, pageRequest, startPrompt } from "../../tests/e2e/page-server"

const CALLS = 200
const REOPENS = 10

const percentile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0
}
const describeFrames = (label: string, frames: number[]) =>
  `${label}: ${frames.length} frames, p95 ${percentile(frames, 0.95).toFixed(1)} ms (target 16), longest ` +
  `${Math.max(...frames).toFixed(1)} ms (target 50), ${frames.filter((frame) => frame > 50).length} over 50 ms`

/** Runs a driver call again once: a loaded web view sometimes answers a script with a result the driver cannot parse. */
async function retried<T>(call: () => Promise<T>): Promise<T> {
  try {
    return await call()
  } catch (error) {
    if (!String(error).includes("Could not parse script result")) throw error
    return call()
  }
}

// The marks bound what a trace's reader looks at.
const START_FRAMES = `performance.mark("frames-start"); window.__frames = []; window.__framesStop = false
let last = performance.now()
const frame = (now) => { window.__frames.push(now - last); last = now; if (!window.__framesStop) requestAnimationFrame(frame) }
requestAnimationFrame(frame)`
const STOP_FRAMES = 'performance.mark("frames-stop"); window.__framesStop = true; return window.__frames.slice(1)'

/**
 * Up to 50 wheel steps of `args[0]` px, one a frame; answers how many moved the view. A wheel turn
 * is its event, then its scroll: a scroll with no gesture behind it is the page's own, and the
 * page's follow-the-bottom would take the view back down.
 */
const WHEEL_STEPS = `const scroller = document.querySelector("[data-slot=message-timeline-scroll]")
const frame = () => new Promise((resolve) => requestAnimationFrame(resolve))
for (let count = 0; count < 50; count++) {
  const before = scroller.scrollTop
  scroller.dispatchEvent(new WheelEvent("wheel", { deltaY: args[0], bubbles: true, cancelable: true }))
  scroller.scrollTop += args[0]
  await frame()
  if (scroller.scrollTop === before) return count
}
return 50`

/**
 * Sets `window.__turnEnded` once the page applies the session's return to idle (the Chromium
 * page, which lacks the application's hooks, sets it itself once it has sent the end).
 */
const WATCH_TURN_END = `window.__turnEnded = false
window.__LARKSPAN_EVENTS__?.listen((_name, payload) => {
  if (payload.type === "session.status" && payload.properties.sessionID === args[0] && payload.properties.status?.type === "idle") {
    window.__turnEnded = true
  }
})`

/** Runs a script in the page with `args`, as the driver's `execute` does. */
type Execute = <T>(script: string, ...args: unknown[]) => Promise<T>

interface TurnFigures {
  streaming: number[]
  scrolling: number[]
  rowsAtOpen: number
  rowsAfterScroll: number
  stepsTaken: number[]
  heights: number[]
}

async function until(execute: Execute, script: string, timeoutMs: number, ...args: unknown[]) {
  const deadline = Date.now() + timeoutMs
  while (!(await execute<boolean>(script, ...args))) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for: ${script}`)
    await new Promise((resolve) => setTimeout(resolve, 100))
  }
}

/** Streams the turn (`startTurn`), then opens its steps and wheels it to the top and back. */
async function measureTurn(execute: Execute, sessionID: string, startTurn: () => Promise<unknown>): Promise<TurnFigures> {
  // While it streams: the page opens the working turn's steps itself. The end is watched through
  // the page's event hook: polling a copy of the store would put the copying into the frames.
  await execute(WATCH_TURN_END, sessionID)
  await execute(START_FRAMES)
  await startTurn()
  await until(execute, "return window.__turnEnded", 120_000)
  const streaming = await execute<number[]>(STOP_FRAMES)

  // The finished turn with its steps open, wheeled to the top and back, 40 px a frame.
  await execute(
    `const trigger = document.querySelector("[data-slot=session-turn-collapsible-trigger-content]")
    if (trigger.getAttribute("aria-expanded") !== "true") trigger.click()`,
  )
  // Rows far from the view are drawn only once they near it: the open turn shows its newest ones.
  await until(execute, `return document.querySelectorAll("[data-component=tool-part-wrapper]").length > 0`, 20_000)
  const rowsAtOpen = await execute<number>(`return document.querySelectorAll("[data-component=tool-part-wrapper]").length`)
  const heights: number[] = []
  const column = `return document.querySelector("[data-slot=message-timeline-scroll]").scrollHeight`
  heights.push(await execute<number>(column))
  await execute(START_FRAMES)
  await execute(
    `const scroller = document.querySelector("[data-slot=message-timeline-scroll]")
    scroller.scrollTop = scroller.scrollHeight
    await new Promise((resolve) => requestAnimationFrame(resolve))`,
  )
  // In runs of at most 50 frames per script, so that a slow machine stays within the driver's
  // script timeout; the frame sampler keeps running between them.
  const stepsTaken: number[] = []
  for (const step of [-40, 40]) {
    let taken = 0
    for (let moved = 50; moved === 50; ) {
      moved = await retried(() => execute<number>(WHEEL_STEPS, step))
      taken += moved
    }
    stepsTaken.push(taken)
    heights.push(await execute<number>(column))
  }
  const rowsAfterScroll = await execute<number>(`return document.querySelectorAll("[data-component=tool-part-wrapper]").length`)
  const scrolling = await execute<number[]>(STOP_FRAMES)
  return { streaming, scrolling, rowsAtOpen, rowsAfterScroll, stepsTaken, heights }
}

function report(where: string, figures: TurnFigures) {
  console.log(describeFrames(`${where}, streaming "toolcalls ${CALLS}"`, figures.streaming))
  console.log(describeFrames(`${where}, scrolling the finished turn`, figures.scrolling))
  console.log(
    `${where}: rows drawn when the steps opened: ${figures.rowsAtOpen} of ${CALLS}, after scrolling ${figures.rowsAfterScroll}; ` +
      `40 px steps up and down: ${figures.stepsTaken.join(" and ")}; the column's height before, at the top and back: ${figures.heights.join(", ")} px`,
  )
}

const pageConfig = fileURLToPath(new URL("./page/vite.config.ts", import.meta.url))

it(`a turn of ${CALLS} tool calls in Chromium`, async () => {
  await build({ configFile: pageConfig, mode: "production", logLevel: "warn" })
  const server = await preview({ configFile: pageConfig, logLevel: "warn", preview: { host: "127.0.0.1", port: 0 } })
  const chromium = await launchChromium()
  try {
    const page = await chromium.context.newPage()
    await page.setViewportSize({ width: 1200, height: 800 })
    await page.goto(`${server.resolvedUrls!.local[0]!}?calls=${CALLS}`)
    await page.locator("[data-component=session-page]").waitFor()
    const execute: Execute = async (script, ...args) =>
      (await page.evaluate(`(async (...args) => {${script}})(...${JSON.stringify(args)})`)) as never
    const tracePath = process.env.LARKSPAN_TOOL_TURN_TRACE
    const endTrace = await startTrace(chromium.context, page, tracePath, [
      "blink.user_timing",
      ...(process.env.LARKSPAN_TOOL_TURN_TRACE_JS ? ["disabled-by-default-v8.cpu_profiler"] : []),
    ])
    const figures = await measureTurn(execute, "ses_bench", () => page.evaluate("window.toolTurnBench.stream()"))
    await endTrace()
    report("Chromium", figures)
  } finally {
    await chromium.close()
    await server.close()
  }
})

it(`a turn of ${CALLS} tool calls in the application`, async () => {
  const app = await launchApp({ env: { LARKSPAN_STANDIN_CHUNK_MS: "15" } })
  const directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-tool-turn-")))
  try {
    const { url, password } = await waitOnPage<{ url: string; password: string }>(
      app,
      `const main = document.querySelector("[data-component=app]")
      if (main?.dataset.connection !== "open") return null
      return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
    )
    const server: PageServer = { url, password, directory }
    const segment = Buffer.from(directory).toString("base64url")
    const open = (id: string) =>
      app.session.execute(`history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`, `/${segment}/session/${id}`)
    const other = (await pageRequest<{ id: string }>(app, server, "POST", "/session", {})).id
    const id = (await pageRequest<{ id: string }>(app, server, "POST", "/session", {})).id
    await open(id)
    await waitOnPage(app, `return !!document.querySelector('[data-component=session-page][data-session="' + args[0] + '"]')`, 20_000, id)

    const execute: Execute = (script, ...args) => app.session.execute(script, ...args)
    const figures = await measureTurn(execute, id, () => startPrompt(app, server, id, `quick toolcalls ${CALLS}`))

    // Reopening: from another session back to this one, until the frame after its tool rows show.
    const reopen: number[] = []
    for (let run = 0; run < REOPENS; run++) {
      await open(other)
      await waitOnPage(app, `return !document.querySelector("[data-component=tool-part-wrapper]")`, 20_000)
      reopen.push(
        await app.session.execute<number>(
          `const [path, calls] = args
          const frame = () => new Promise((resolve) => requestAnimationFrame(resolve))
          await frame()
          const start = performance.now()
          history.pushState(null, "", path)
          window.dispatchEvent(new PopStateEvent("popstate"))
          while (!document.querySelector("[data-message-id] [data-component=tool-part-wrapper], [data-message-id]")) {
            if (performance.now() - start > 10000) throw new Error("the session did not show within 10 s")
            await frame()
          }
          await frame()
          return performance.now() - start`,
          `/${segment}/session/${id}`,
          CALLS,
        ),
      )
    }

    report("application", figures)
    console.log(
      `application: reopening the session, ${REOPENS} runs: median ${percentile(reopen, 0.5).toFixed(1)} ms, longest ` +
        `${Math.max(...reopen).toFixed(1)} ms (target 500)`,
    )
  } finally {
    await app.stop()
    rmSync(directory, { recursive: true, force: true })
  }
})
