// A turn streaming 50 text chunks a second for 30 s below 200 earlier turns, in the real
// `MessageTimeline` over a synthetic store in Chromium: time to the first painted frame of the
// session, and frame times while the answer streams (longest, p95). Run:
//   NODE_ENV=production npx vitest run -c bench/timeline/vitest.config.ts (the production build of the page)
// LARKSPAN_TIMELINE_SECONDS shortens the stream.
import { fileURLToPath } from "node:url"
import { build, preview } from "vite"
import { it } from "vitest"
import { launchChromium } from "../../tests/browser/chromium"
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
      `timeline, Chromium: first paint of 200 turns ${result.firstPaintMs.toFixed(0)} ms (target 500); ` +
        `${result.chunks} chunks over ${seconds} s, ${result.frames.length} frames: p95 ${percentile(result.frames, 0.95).toFixed(1)} ms (target 16), ` +
        `longest ${Math.max(...result.frames).toFixed(1)} ms (target 50), ${over50} frames over 50 ms`,
    )
  } finally {
    await chromium.close()
    await server.close()
  }
})
