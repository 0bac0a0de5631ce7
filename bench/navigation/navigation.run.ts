// Opening a session of 500 turns (quick answers, every fifth with a tool): time to the first
// painted frame of its turns, against a session of 20; the backfill that adds the older turns
// while idle (its longest step, the longest frame meanwhile, and the time until every turn is
// drawn); and how far the newest turn moved on screen meanwhile, once the view had reached the
// bottom (−1: it never did). In Chromium, the real session
// page over a fake server; in the application, a session of the stand-in. Run:
//   NODE_ENV=production LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/navigation/vitest.config.ts
import { mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { fileURLToPath } from "node:url"
import type { Page } from "playwright-core"
import { build, preview } from "vite"
import { it } from "vitest"
import { launchChromium } from "../../tests/browser/chromium"
import { launchApp, type RunningApp, waitOnPage } from "../../tests/e2e/harness"

const config = fileURLToPath(new URL("./page/vite.config.ts", import.meta.url))
const RUNS = Number(process.env.LARKSPAN_NAVIGATION_RUNS ?? 5)
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!

interface Opening {
  firstPaint: number
  total: number
  longestFrame: number
  moved: number
  turns: number
}

/**
 * The measuring script, run in the page: starts a frame sampler, calls `open`, and answers when
 * `expected` turns are drawn (or 20 s passed).
 */
const MEASURE = `
  const [expected] = args
  const scroller = () => document.querySelector("[data-slot=message-timeline-scroll]")
  const state = { first: 0, done: 0, frames: [], tops: [] }
  let last = performance.now()
  const start = performance.now()
  // Positions are read in a task after each frame, so they are what that frame painted; a read
  // whose content changed since the frame (a backfill step ran in between) saw no painted state
  // and is left out.
  const content = () => {
    const column = scroller()
    return column ? document.querySelectorAll("[data-message-id]").length + ":" + column.scrollHeight : ""
  }
  const sample = (painted) => {
    const turns = document.querySelectorAll("[data-message-id]")
    const column = scroller()
    if (!turns.length || !column || content() !== painted) return
    const distance = column.scrollHeight - column.clientHeight - column.scrollTop
    if (distance < 2 || state.tops.length) {
      state.tops.push(turns[turns.length - 1].getBoundingClientRect().top - column.getBoundingClientRect().top)
    }
  }
  await new Promise((resolve) => {
    const frame = (now) => {
      state.frames.push(now - last)
      last = now
      const turns = document.querySelectorAll("[data-message-id]")
      if (turns.length > 0 && !state.first) state.first = now - start
      if (turns.length >= expected && !state.done) state.done = now - start
      const painted = content()
      setTimeout(() => sample(painted))
      if ((state.done && now - start > state.done + 300) || now - start > 20000) setTimeout(resolve, 20)
      else requestAnimationFrame(frame)
    }
    requestAnimationFrame(frame)
    OPEN
  })
  return {
    firstPaint: state.first,
    total: state.done,
    longestFrame: Math.max(...state.frames.slice(2)),
    moved: state.tops.length ? Math.max(...state.tops) - Math.min(...state.tops) : -1,
    turns: document.querySelectorAll("[data-message-id]").length,
  }`

/** "after N ms", or the turns drawn when the 20 s window ended before all were. */
function backfillEnd(runs: Array<{ total: number; turns: number }>, expected: number) {
  const finished = runs.filter((r) => r.total > 0)
  if (finished.length === runs.length) return `all ${expected} turns after ${median(finished.map((r) => r.total)).toFixed(0)} ms`
  return `${Math.min(...runs.map((r) => r.turns))} to ${Math.max(...runs.map((r) => r.turns))} of ${expected} turns drawn within 20 s (${finished.length} of ${runs.length} runs drew all)`
}

async function openInChromium(page: Page, url: string, turns: number) {
  await page.goto(`${url}?turns=${turns}`)
  await page.locator("body[data-ready]").waitFor({ state: "attached" })
  await page.locator("[data-component=new-session-view]").waitFor()
  const script = MEASURE.replace("OPEN", "window.navigationBench.open()")
  const opening = (await page.evaluate(`(async (...args) => {${script}})(${turns})`)) as Opening
  const steps = (await page.evaluate("window.navigationBench.steps")) as number[]
  return { ...opening, longestStep: steps.length ? Math.max(...steps) : 0, steps: steps.length }
}

it("opens a session of 500 turns in Chromium", async () => {
  await build({ configFile: config, mode: "production", logLevel: "warn" })
  const server = await preview({ configFile: config, logLevel: "warn", preview: { host: "127.0.0.1", port: 0 } })
  const chromium = await launchChromium()
  try {
    const page = await chromium.context.newPage()
    await page.setViewportSize({ width: 1200, height: 800 })
    const url = server.resolvedUrls!.local[0]!
    const small: number[] = []
    const large: Array<Awaited<ReturnType<typeof openInChromium>>> = []
    for (let run = 0; run < RUNS; run++) {
      small.push((await openInChromium(page, url, 20)).firstPaint)
      large.push(await openInChromium(page, url, 500))
    }
    const firstPaint = median(large.map((r) => r.firstPaint))
    const ratio = firstPaint / median(small)
    console.log(
      `navigation, Chromium (median of ${RUNS}): first paint of 500 turns ${firstPaint.toFixed(0)} ms, ` +
        `${ratio.toFixed(2)}× a 20-turn session's (target ≤ 1.5); backfill: ${median(large.map((r) => r.steps))} steps, ` +
        `longest step ${Math.max(...large.map((r) => r.longestStep)).toFixed(1)} ms (target ≤ 50), ` +
        `longest frame ${Math.max(...large.map((r) => r.longestFrame)).toFixed(1)} ms, ` +
        `${backfillEnd(large, 500)}; ` +
        `newest turn moved ${Math.max(...large.map((r) => r.moved)).toFixed(1)} px (target 0)`,
    )
  } finally {
    await chromium.close()
    await server.close()
  }
})

async function seeded(app: RunningApp, turns: number) {
  const { url, password } = await waitOnPage<{ url: string; password: string }>(
    app,
    `const main = document.querySelector('[data-component=app]')
    if (main?.dataset.connection !== "open") return null
    return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
  )
  const directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-bench-navigation-")))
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
  const session = await request<{ id: string }>("POST", "/session", { title: `${turns} turns` })
  for (let turn = 0; turn < turns; turn++) {
    const text = turn % 5 === 4 ? `quick todo ${turn}` : `quick turn ${turn}`
    await request("POST", `/session/${session.id}/message`, { parts: [{ type: "text", text }] })
  }
  return { directory, path: `/${Buffer.from(directory).toString("base64url")}/session/${session.id}` }
}

it("opens a session of 500 turns in the application", async () => {
  const app = await launchApp()
  const folders: string[] = []
  const navigate = (path: string) =>
    app.session.execute(`history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`, path)
  const open = async (path: string, turns: number) => {
    await navigate("/")
    await new Promise((resolve) => setTimeout(resolve, 300))
    const script = MEASURE.replace(
      "OPEN",
      `history.pushState(null, "", ${JSON.stringify(path)}); window.dispatchEvent(new PopStateEvent("popstate"))`,
    )
    return app.session.execute<Opening>(script, turns)
  }
  try {
    const small = await seeded(app, 20)
    const large = await seeded(app, 500)
    folders.push(small.directory, large.directory)
    // A first opening loads the session into the store (the first load may hold fewer than all
    // its messages): afterwards every opening draws what the store holds.
    await open(large.path, 1)
    const held = await waitOnPage<number>(
      app,
      `const store = window.__LARKSPAN_SYNC__.directory(args[0])
      const id = location.pathname.split("/").pop()
      const users = (store.message[id] ?? []).filter((m) => m.role === "user").length
      return users > 0 ? users : null`,
      20_000,
      large.directory,
    )
    await open(small.path, 20)
    const smallRuns: number[] = []
    const largeRuns: Opening[] = []
    for (let run = 0; run < RUNS; run++) {
      smallRuns.push((await open(small.path, 20)).firstPaint)
      largeRuns.push(await open(large.path, held))
    }
    const firstPaint = median(largeRuns.map((r) => r.firstPaint))
    console.log(
      `navigation, application (median of ${RUNS}): first paint of a 500-turn session (${held} turns loaded) ` +
        `${firstPaint.toFixed(0)} ms, ${(firstPaint / median(smallRuns)).toFixed(2)}× a 20-turn session's (target ≤ 1.5); ` +
        `backfill: ${backfillEnd(largeRuns, held)}, ` +
        `longest frame ${Math.max(...largeRuns.map((r) => r.longestFrame)).toFixed(1)} ms; ` +
        `newest turn moved ${Math.max(...largeRuns.map((r) => r.moved)).toFixed(1)} px (target 0)`,
    )
  } finally {
    await app.stop()
    for (const folder of folders) rmSync(folder, { recursive: true, force: true })
  }
})
