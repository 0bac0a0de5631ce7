// A 20,000-line file in `Code` (beside the largest file drawn whole, for scale) and 5,000 changed
// lines in `Diff` (unified and split), in Debian's Chromium and in the real application (its test
// build packs the fixture page). Per case: mount to the first drawn lines, to onRendered and to
// highlighting; the longest frame gap while mounting (and the longest task where the web view
// reports long tasks); frame times while scrolling.
// Run: LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/code-views/vitest.config.ts
import { fileURLToPath } from "node:url"
import { chromium as playwright } from "playwright-core"
import { build, preview } from "vite"
import { it } from "vitest"
import { CHROMIUM } from "../../tests/browser/chromium"
import { launchApp, waitOnPage } from "../../tests/e2e/harness"

const FIXTURE_CONFIG = fileURLToPath(new URL("../../tests/browser/code-views/vite.config.ts", import.meta.url))
// The 1,999-line file is the largest drawn whole; beside it, the windowed 20,000-line file's
// figures read as a ratio within one run on a loaded machine.
const CASES = [
  { name: "file, 1,999 lines (whole)", query: "?big=1999" },
  { name: "file, 20,000 lines", query: "?big=20000" },
  { name: "diff, 5,000 changes, unified", query: "?big=20000&changes=5000" },
  { name: "diff, 5,000 changes, split", query: "?big=20000&changes=5000&style=split" },
]
const SCROLL_FRAMES = 120

interface Figures {
  mount: { firstLines?: number; rendered?: number; highlighted?: number; longestFrame: number; longestTask?: number }
  scroll: { frames: number; p95: number; longest: number }
}

const READ = `
  const bench = window.codeViewsBench
  if (!bench || bench.mount.highlighted === undefined || bench.mount.rendered === undefined) return null
  const scroll = await bench.scroll(${SCROLL_FRAMES})
  return { mount: bench.mount, scroll }`

const ms = (value: number | undefined) => (value === undefined ? "n/a" : `${Math.round(value)} ms`)

function report(where: string, name: string, figures: Figures) {
  const { mount, scroll } = figures
  console.log(
    `${where.padEnd(11)} ${name.padEnd(30)} first lines ${ms(mount.firstLines)}, onRendered ${ms(mount.rendered)}, ` +
      `highlighted ${ms(mount.highlighted)}, longest mount frame ${ms(mount.longestFrame)}` +
      `${mount.longestTask === undefined ? "" : `, longest task ${ms(mount.longestTask)}`}; ` +
      `scroll p95 ${scroll.p95.toFixed(1)} ms, longest ${scroll.longest.toFixed(1)} ms over ${scroll.frames} frames`,
  )
}

it("code views in Chromium", async () => {
  await build({ configFile: FIXTURE_CONFIG, logLevel: "warn" })
  const server = await preview({ configFile: FIXTURE_CONFIG, logLevel: "warn", preview: { host: "127.0.0.1", port: 0 } })
  const browser = await playwright.launch({ executablePath: CHROMIUM, args: ["--no-sandbox", "--headless"] })
  try {
    for (const { name, query } of CASES) {
      const page = await browser.newPage({ viewport: { width: 1200, height: 900 } })
      await page.goto(`${server.resolvedUrls?.local[0]}${query}`, { waitUntil: "commit", timeout: 120_000 })
      const read = new Function(`return (async () => { ${READ} })()`) as () => Promise<Figures | null>
      const deadline = Date.now() + 120_000
      let figures: Figures | null = null
      while (!figures && Date.now() < deadline) {
        figures = await page.evaluate(read)
        if (!figures) await new Promise((resolve) => setTimeout(resolve, 250))
      }
      if (!figures) throw new Error(`${name}: no figures within 120 s`)
      report("Chromium", name, figures)
      await page.close()
    }
  } finally {
    await browser.close()
    await server.close()
  }
})

it("code views in the application", async () => {
  const app = await launchApp()
  try {
    for (const { name, query } of CASES) {
      await app.session.command("POST", "/url", { url: `app://localhost/__test__/code-views/index.html${query}` })
      const figures = await waitOnPage<Figures>(app, READ, 120_000)
      report("application", name, figures)
    }
  } finally {
    await app.stop()
  }
})
