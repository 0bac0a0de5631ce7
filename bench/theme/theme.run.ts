// How fast a theme shows: `setTheme` to the next painted frame on the kit fixture in Chromium;
// in the real application the preload script's run time, and over ten launches with a chosen
// theme, whether the first look at the page already has it. Run:
//   LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/theme/vitest.config.ts
import { mkdtempSync, readFileSync, rmSync } from "node:fs"
import { availableParallelism, loadavg, tmpdir } from "node:os"
import { join } from "node:path"
import { fileURLToPath } from "node:url"
import { build, preview } from "vite"
import { it } from "vitest"
import { launchChromium } from "../../tests/browser/chromium"
import { freePort, launchApp, waitOnPage } from "../../tests/e2e/harness"

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = sorted.length >> 1
  return sorted.length % 2 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2
}

const p90 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length * 0.9)]!

const launches = Number(process.env.LARKSPAN_THEME_LAUNCHES ?? 10)
const kitConfig = fileURLToPath(new URL("../../tests/browser/kit/vite.config.ts", import.meta.url))
const preloadScript = readFileSync(fileURLToPath(new URL("../../web/public/fc-theme-preload.js", import.meta.url)), "utf8")

it("setTheme to the next painted frame, on the kit fixture in Chromium", async () => {
  await build({ configFile: kitConfig, logLevel: "warn" })
  const server = await preview({ configFile: kitConfig, logLevel: "warn", preview: { host: "127.0.0.1", port: 0 } })
  const chromium = await launchChromium()
  try {
    const page = await chromium.context.newPage()
    await page.goto(server.resolvedUrls!.local[0]!)
    await page.getByTestId("states-section").waitFor()
    // Each round changes the theme; changes it again with the engine's hold on transitions taken
    // away at once (as the engine was before it held them); and, as the floor, changes one root
    // custom property that nothing reads: the least any change of the root's tokens costs, since
    // every element inherits them and so is restyled. Taking turns, all three see the same load.
    const { themes, unheld, floors, scripts, transitions, elements } = await page.evaluate(async () => {
      const ids = ["nord", "gruvbox", "dracula", "fc-1", "solarized", "tokyonight"]
      const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve)))
      // The frame the change is painted in: its animation-frame callback runs after the style
      // change and before that frame's paint; the task after it runs once the frame is out.
      const toPaintedFrame = async (change: () => void) => {
        await frame()
        await frame()
        const start = performance.now()
        change()
        const script = performance.now() - start
        await frame()
        return { frame: performance.now() - start, script }
      }
      const themes: number[] = []
      const unheld: number[] = []
      const floors: number[] = []
      const scripts: number[] = []
      let transitions = 0
      for (let run = 0; run < 60; run++) {
        const theme = await toPaintedFrame(() => window.kitTheme.setTheme(ids[run % ids.length]!))
        themes.push(theme.frame)
        scripts.push(theme.script)
        transitions += document.getAnimations().filter((animation) => animation instanceof CSSTransition).length
        const unheldChange = () => {
          window.kitTheme.setTheme(ids[(run + 3) % ids.length]!)
          document.getElementById("fc-theme-switching")?.remove()
        }
        unheld.push((await toPaintedFrame(unheldChange)).frame)
        floors.push((await toPaintedFrame(() => document.documentElement.style.setProperty("--bench-unread", String(run)))).frame)
      }
      return { themes, unheld, floors, scripts, transitions, elements: document.getElementsByTagName("*").length }
    })
    const load = loadavg()[0]!.toFixed(1)
    console.log(
      [
        `setTheme to painted frame: median ${median(themes).toFixed(1)} ms, p90 ${p90(themes).toFixed(1)} ms over ${themes.length} changes (bound 16 ms); of it the script (engine, style element, storage) median ${median(scripts).toFixed(2)} ms`,
        `the same without holding transitions: median ${median(unheld).toFixed(1)} ms; held / unheld ${(median(themes) / median(unheld)).toFixed(2)}`,
        `floor, one unread root custom property to painted frame: median ${median(floors).toFixed(1)} ms; setTheme / floor ${(median(themes) / median(floors)).toFixed(2)}`,
        `colour transitions running in the frame after a change: ${transitions} over ${themes.length} changes; ${elements} elements; load average ${load} on ${availableParallelism()} cores`,
      ].join("\n"),
    )
  } finally {
    await chromium.close()
    await server.close()
  }
})

it("in the application: the preload script's run time, and the first look after launches with a chosen theme", async () => {
  const home = mkdtempSync(join(tmpdir(), "larkspan-bench-theme-"))
  const env = async () => ({ FERNCAST_PORT: String(await freePort()) })
  try {
    const first = await launchApp({ home, env: await env() })
    await first.session.execute(
      `localStorage.setItem("ferncast-theme-id", "nord"); localStorage.setItem("ferncast-color-scheme", "dark"); location.reload()`,
    )
    await waitOnPage(first, "return document.documentElement.dataset.theme === 'nord' && !!document.getElementById('fc-theme')")
    const expected = await first.session.execute<string>("return getComputedStyle(document.body).backgroundColor")
    // The script as shipped, run again in the web view with the stored theme in place.
    const runs = await first.session.execute<number[]>(
      `const source = args[0]; const times = []
       for (let i = 0; i < 200; i++) {
         const start = performance.now(); (0, eval)(source); times.push(performance.now() - start)
         document.getElementById("fc-theme-preload")?.remove()
       }
       return times`,
      preloadScript,
    )
    await first.stop()
    console.log(`preload script run time in WebKitGTK: median ${median(runs).toFixed(3)} ms, max ${Math.max(...runs).toFixed(3)} ms over ${runs.length} runs (bound 1 ms)`)

    let themed = 0
    for (let launch = 0; launch < launches; launch++) {
      const app = await launchApp({ home, env: await env() })
      const look = await app.session.execute<{ theme?: string; background: string; preloadOrLive: boolean }>(`return {
        theme: document.documentElement.dataset.theme,
        background: getComputedStyle(document.body).backgroundColor,
        preloadOrLive: !!(document.getElementById("fc-theme-preload") || document.getElementById("fc-theme")),
      }`)
      if (look.theme === "nord" && look.background === expected && look.preloadOrLive) themed++
      await app.stop()
    }
    console.log(`first look already in the chosen theme: ${themed} of ${launches} launches`)
  } finally {
    rmSync(home, { recursive: true, force: true, maxRetries: 30, retryDelay: 100 })
  }
})
