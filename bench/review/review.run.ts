// The review of a large change: 300 files, twenty of them 2,000 lines; in Chromium the kit's
// `SessionReview` over synthetic diffs of that shape, in the real application the stand-in's
// `changes 300`. Measured: from opening the review to the painted collapsed list; after "Expand
// all", the time until the first screen of diffs has rendered and the longest main-thread block;
// scrolling the expanded list end to end (frame intervals). Run:
//   LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/review/vitest.config.ts
import { existsSync } from "node:fs"
import { loadavg } from "node:os"
import { fileURLToPath } from "node:url"
import { preview } from "vite"
import { it } from "vitest"
import { launchChromium } from "../../tests/browser/chromium"
import { buildForProduction } from "../common/production-build"
import { freePort, larkspanBinary, waitOnPage } from "../../tests/e2e/harness"
import { launchReviewApp, sessionWithChanges } from "../../tests/e2e/support/review-app"
import { figures, MEASURE_EXPAND, MEASURE_OPEN, MEASURE_SCROLL } from "./measure"

const FILES = 300
const OPENS = Number(process.env.LARKSPAN_REVIEW_OPENS ?? 5)
const TOGGLE = "#ferncast-titlebar-right [aria-controls=review-panel]"
const ITEMS = "[data-component=session-review] [data-slot=session-review-accordion-item]"

const ms = (value: number) => `${value.toFixed(1)} ms`
const fixtureConfig = fileURLToPath(new URL("./page/vite.config.ts", import.meta.url))

type Open = { screen: number; all: number }

/** A long block and the timed drawing steps that began in it, by name. */
type Block = { block: number; steps: Record<string, { total: number; count: number; longest: number }> }

interface Figures {
  opens: Open[]
  expand: { firstScreen: number; longestBlock: number; blocks: Block[] }
  scroll: { intervals: number[]; height: number; blocks: Block[] }
}

type ScrollRun = { intervals: number[]; height: number; done: boolean; blocks: Block[] }

/** Scrolls the expanded review end to end through `run` (one page script per 20 s). */
async function scrollEndToEnd(run: (fromTop: boolean) => Promise<ScrollRun>): Promise<Figures["scroll"]> {
  const intervals: number[] = []
  const blocks: Block[] = []
  for (let first = true; ; first = false) {
    const part = await run(first)
    intervals.push(...part.intervals)
    blocks.push(...part.blocks)
    if (part.done || intervals.length > 20_000)
      return { intervals, height: part.height, blocks: blocks.sort((a, b) => b.block - a.block).slice(0, 3) }
  }
}

/** The longest blocks, each with the timed steps that began in it (longest total first). */
function describeBlocks(blocks: Block[]): string {
  return blocks
    .map((block) => {
      const steps = Object.entries(block.steps)
        .sort((a, b) => b[1].total - a[1].total)
        .map(([name, step]) => `${name} ${step.total.toFixed(1)} ms in ${step.count} (longest ${step.longest.toFixed(1)})`)
      return `${ms(block.block)}: ${steps.join(", ") || "no timed step"}`
    })
    .join("; ")
}

function report(where: string, result: Figures): string {
  const later = figures(result.opens.slice(1).map((open) => open.screen))
  const whole = figures(result.opens.slice(1).map((open) => open.all))
  const frames = figures(result.scroll.intervals)
  return (
    `review of ${FILES} files, ${where}: open to the painted list (its first screen) ${ms(result.opens[0]!.screen)} the first time, ` +
    `then median ${ms(later.median)}, longest ${ms(later.longest)} (target <= 150 ms), all ${FILES} rows on the page median ${ms(whole.median)}; ` +
    `"Expand all": first screen of diffs ` +
    `${ms(result.expand.firstScreen)}, longest main-thread block ${ms(result.expand.longestBlock)} (target <= 100 ms); scrolling ` +
    `${Math.round(result.scroll.height)} px in ${result.scroll.intervals.length} frames: p95 ${ms(frames.p95)}, longest ${ms(frames.longest)} ` +
    `(target p95 <= 16 ms in Chromium); load average ${loadavg()[0]!.toFixed(1)}\n` +
    `  longest blocks after "Expand all": ${describeBlocks(result.expand.blocks)}\n` +
    `  longest frames while scrolling: ${describeBlocks(result.scroll.blocks)}`
  )
}

it("opening, expanding and scrolling a review of 300 files, in Chromium", async () => {
  await buildForProduction(fixtureConfig)
  const server = await preview({ configFile: fixtureConfig, logLevel: "warn", preview: { host: "127.0.0.1", port: 0 } })
  const chromium = await launchChromium()
  try {
    const page = await chromium.context.newPage()
    await page.setViewportSize({ width: 1200, height: 900 })
    await page.goto(server.resolvedUrls!.local[0]!)
    await page.locator("body[data-ready]").waitFor({ state: "attached" })
    const run = <T>(body: string, ...args: unknown[]) =>
      page.evaluate(([source, values]) => new Function("args", `return (async () => { ${source} })()`)(values) as Promise<T>, [body, args] as const)
    const opens: Open[] = []
    for (let index = 0; index < OPENS; index++) {
      if (index > 0) {
        await page.click("#review-opener")
        await page.waitForFunction((selector) => document.querySelectorAll(selector).length === 0, ITEMS)
      }
      opens.push(await run<Open>(MEASURE_OPEN, "#review-opener", FILES))
    }
    const expand = await run<Figures["expand"]>(MEASURE_EXPAND, "Expand all")
    const scroll = await scrollEndToEnd((fromTop) => run<ScrollRun>(MEASURE_SCROLL, 1500, fromTop))
    console.log(report("in Chromium", { opens, expand, scroll }))
  } finally {
    await chromium.close()
    await server.close()
  }
})

it("opening, expanding and scrolling a review of 300 files, in the application", async () => {
  if (!existsSync(larkspanBinary)) return console.log(`the application is not built (${larkspanBinary}); skipped`)
  const fixture = await launchReviewApp("larkspan-bench-review-", {
    env: { FERNCAST_PORT: String(await freePort()), LARKSPAN_STANDIN_CHUNK_MS: "0" },
  })
  const { app } = fixture
  try {
    await sessionWithChanges(fixture, "Review benchmark", `quick changes ${FILES}`, 120_000)
    const close = async () => {
      if ((await app.session.execute<string | null>(`return document.querySelector(args[0])?.getAttribute('aria-expanded') ?? null`, TOGGLE)) === "true")
        await app.session.execute(`document.querySelector(args[0]).click()`, TOGGLE)
      await waitOnPage(app, `return document.querySelectorAll(args[0]).length === 0`, 10_000, ITEMS)
    }

    // The diff is loaded once before the measured opens: under load, loading 300 files can outlast
    // a driver script's 30 s. Every measured open then shows what is loaded.
    await close()
    await app.session.execute(`document.querySelector(args[0]).click()`, TOGGLE)
    await waitOnPage(app, `return document.querySelectorAll(args[0]).length >= args[1]`, 120_000, ITEMS, FILES)
    await close()
    const opens: Open[] = []
    for (let run = 0; run < OPENS; run++) {
      if (run > 0) await close()
      opens.push(await app.session.execute<Open>(`return (async () => { ${MEASURE_OPEN} })()`, TOGGLE, FILES))
    }
    const expand = await app.session.execute<Figures["expand"]>(
      `return (async () => { ${MEASURE_EXPAND} })()`,
      "Expand all",
    )
    // Printed at once: under load the scrolling that follows can outlast the test's time.
    console.log(`application, "Expand all": first screen ${ms(expand.firstScreen)}, longest block ${ms(expand.longestBlock)}; ${describeBlocks(expand.blocks)}`)
    const scroll = await scrollEndToEnd((fromTop) => app.session.execute<ScrollRun>(`return (async () => { ${MEASURE_SCROLL} })()`, 1500, fromTop))
    console.log(report("in the application (the diff loaded before the first open)", { opens, expand, scroll }))
  } finally {
    await fixture.stop()
  }
})
