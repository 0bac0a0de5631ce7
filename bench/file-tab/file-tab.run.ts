// Project files in the real application, against the stand-in, on a fixture project: clicking a
// 20,000-line file in the tree to its first visible lines (the read included); reopening its tab
// from the content cache, and the frames until its scroll position is back; expanding a folder of
// 5,000 entries to its first rows, frame times while the tree scrolls through them, and the
// tree's own work per scroll step.
// Run: LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/file-tab/vitest.config.ts
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { availableParallelism, loadavg, tmpdir } from "node:os"
import { join } from "node:path"
import { it } from "vitest"
import { freePort, launchApp, type RunningApp, waitOnPage } from "../../tests/e2e/harness"

const ROUNDS = 3
const shadow = `document.querySelector('[data-component=file-tab-content] diffs-container')?.shadowRoot`

/**
 * Clicks the element and, from the page's own frames, notes the milliseconds until the predicate
 * holds; the script answers at once so that a page busy drawing does not hold the driver's call.
 */
const CLICK_UNTIL = (selector: string, predicate: string) => `
  const target = document.querySelector(${JSON.stringify(selector)})
  if (!target) throw new Error("missing ${selector.replace(/"/g, "'")}")
  const bench = (window.__fileTabBench = { start: performance.now(), took: undefined })
  target.click()
  const check = () => {
    if (${predicate}) bench.took = performance.now() - bench.start
    else requestAnimationFrame(check)
  }
  requestAnimationFrame(check)
  return true`

const took = (app: RunningApp) => waitOnPage<number>(app, "return window.__fileTabBench?.took", 300_000)

// A large file draws rows beyond the view's edges too: any drawn row inside the view counts.
const VISIBLE_LINES = `(() => {
  const content = document.querySelector('[data-component=file-tab-content]')
  const rows = ${shadow}?.querySelectorAll('[data-content] [data-line]')
  if (!content || !rows) return false
  const view = content.getBoundingClientRect()
  for (const row of rows) {
    const box = row.getBoundingClientRect()
    if (box.bottom > view.top && box.top < view.bottom) return true
  }
  return false
})()`

const navigatorCores = () => availableParallelism()
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!
const percentile = (values: number[], p: number) =>
  [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))]!

it("file tab and tree in the application", async () => {
  const root = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-file-tab-")))
  const project = join(root, "project")
  mkdirSync(join(project, "many"), { recursive: true })
  writeFileSync(
    join(project, "big.ts"),
    Array.from({ length: 20_000 }, (_, i) => `export const line${i} = ${i} // some text on line ${i}`).join("\n"),
  )
  writeFileSync(join(project, "small.ts"), "export const small = 1\n")
  for (let i = 0; i < 5_000; i++) writeFileSync(join(project, "many", `entry-${String(i).padStart(4, "0")}.ts`), "")

  const app = await launchApp({ env: { FERNCAST_PORT: String(await freePort()) } })
  try {
    await waitOnPage(app, "return document.querySelector('[data-component=app]')?.dataset.connection === 'open'", 60_000)
    await app.session.execute(
      `history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`,
      `/${Buffer.from(project).toString("base64url")}/session`,
    )
    await waitOnPage(app, `return !!document.querySelector('[data-slot=file-tree-node][data-path="big.ts"]')`, 30_000)

    await app.session.execute(CLICK_UNTIL('[data-slot=file-tree-node][data-path="big.ts"]', VISIBLE_LINES))
    const first = await took(app)

    const reopen: number[] = []
    const restoreFrames: number[] = []
    for (let round = 0; round < ROUNDS; round++) {
      await app.session.execute(`document.querySelector('[data-component=file-tab-content]').scrollTop = 40000 + ${round} * 1000`)
      await new Promise((r) => setTimeout(r, 300))
      await app.session.execute(CLICK_UNTIL('[data-slot=file-tree-node][data-path="small.ts"]', `${shadow}?.textContent.includes("small")`))
      await took(app)
      await app.session.execute(CLICK_UNTIL('[data-slot=sortable-tab][data-tab="file://big.ts"] [data-slot=tabs-trigger]', VISIBLE_LINES))
      reopen.push(await took(app))
      restoreFrames.push(
        await app.session.execute<number>(`
          const wanted = 40000 + ${round} * 1000
          for (let frame = 0; frame < 600; frame++) {
            const content = document.querySelector('[data-component=file-tab-content]')
            if (content && Math.abs(content.scrollTop - wanted) < 1) return frame
            await new Promise((resolve) => requestAnimationFrame(resolve))
          }
          return -1`),
      )
    }

    await app.session.execute(
      CLICK_UNTIL('[data-slot=file-tree-node][data-path="many"]', `!!document.querySelector('[data-slot=file-tree-node][data-path^="many/"]')`),
    )
    const expand = await took(app)
    // The same frames without scrolling first: on a loaded machine they are far from 16.7 ms too,
    // and the ratio of the two is what the tree's drawing costs.
    const scrollFrames = (step: number) =>
      app.session.execute<number[]>(`
      const tree = document.querySelector('[data-slot=session-side-panel-tree] > .overflow-auto')
      const gaps = []
      let last = performance.now()
      for (let frame = 0; frame < 60; frame++) {
        tree.scrollTop += ${step}
        await new Promise((resolve) => requestAnimationFrame(resolve))
        const now = performance.now()
        gaps.push(now - last)
        last = now
      }
      return gaps`)
    // In four calls of 60 frames: a call must end within the driver's script time-out.
    const idle: number[] = []
    const frames: number[] = []
    for (let part = 0; part < 4; part++) idle.push(...(await scrollFrames(0)))
    for (let part = 0; part < 4; part++) frames.push(...(await scrollFrames(120)))

    // The tree's own work per step, apart from the display: the scroll handler with the rows it
    // draws and drops (script), then the style and layout that follow, forced at once. Steps of
    // 120 px take turns with steps that move nothing; the web view's clock ticks in whole ms.
    const work = await app.session.execute<{ script: number[]; total: number[]; still: number[] }>(`
      const tree = document.querySelector('[data-slot=session-side-panel-tree] > .overflow-auto')
      tree.scrollTop = 0
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)))
      const script = [], total = [], still = []
      for (let step = 0; step < 120; step++) {
        const moving = step % 2 === 1
        const start = performance.now()
        if (moving) tree.scrollTop += 120
        tree.dispatchEvent(new Event("scroll"))
        const handled = performance.now()
        document.body.offsetHeight
        const done = performance.now()
        if (moving) {
          script.push(handled - start)
          total.push(done - start)
        } else still.push(done - start)
        await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)))
      }
      return { script, total, still }`)
    const mean = (values: number[]) => values.reduce((sum, value) => sum + value, 0) / values.length

    console.log(`load average ${loadavg()[0]!.toFixed(1)} (1 min) on ${navigatorCores()} cores`)
    console.log(`click on a 20,000-line file to its first visible lines: ${Math.round(first)} ms (target 700 ms)`)
    console.log(
      `reopening its tab from the cache: median ${Math.round(median(reopen))} ms, longest ${Math.round(Math.max(...reopen))} ms ` +
        `over ${ROUNDS} rounds (target 300 ms); scroll back after ${restoreFrames.join(", ")} frames (target 1)`,
    )
    console.log(
      `expanding a folder of 5,000 entries to its first rows: ${Math.round(expand)} ms (target 500 ms); ` +
        `tree scrolling p95 ${percentile(frames, 0.95).toFixed(1)} ms, longest ${Math.max(...frames).toFixed(1)} ms over ${frames.length} frames (target p95 20 ms); ` +
        `the same frames without scrolling p95 ${percentile(idle, 0.95).toFixed(1)} ms (scrolling/idle ${(percentile(frames, 0.95) / percentile(idle, 0.95)).toFixed(2)})`,
    )
    console.log(
      `the tree's own work per 120 px scroll step: script median ${median(work.script)} ms (mean ${mean(work.script).toFixed(1)}), ` +
        `with style and layout median ${median(work.total)} ms (mean ${mean(work.total).toFixed(1)}), over ${work.total.length} steps; ` +
        `a step that moves nothing: mean ${mean(work.still).toFixed(1)} ms`,
    )
  } finally {
    await app.stop()
    rmSync(root, { recursive: true, force: true })
  }
})
