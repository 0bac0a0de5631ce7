// How fast a theme shows: `setTheme` to the next painted frame on the kit fixture in Chromium, and
// the engine's `applyThemeCss` in the real application's web view, each against the same change
// without the hold on transitions, against the floor of any root token change and against a frame
// with nothing changed (the wait for the display alone), in one run; in
// the application also the preload script's run time, and over ten launches with a chosen theme,
// whether the first look at the page already has it. Figures only; it asserts none of them. Run:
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
const engineEntry = fileURLToPath(new URL("./engine-entry.ts", import.meta.url))
const kitConfig = fileURLToPath(new URL("../../tests/browser/kit/vite.config.ts", import.meta.url))
const preloadScript = readFileSync(fileURLToPath(new URL("../../web/public/fc-theme-preload.js", import.meta.url)), "utf8")

interface Rounds {
  themes: number[]
  unheld: number[]
  floors: number[]
  /** A frame awaited the same way with nothing changed: the wait for the display's next frame. */
  empties: number[]
  scripts: number[]
  transitions: number
  elements: number
}

// Runs in the page. Each round changes the theme; changes it again with the engine's hold on
// transitions taken away at once (as the engine was before it held them); and, as the floor,
// changes one root custom property that nothing reads: the least any change of the root's tokens
// costs, since every element inherits them and so is restyled. Taking turns, all three see the
// same load. "kit" drives the fixture's Theme context; "engine" the bundled engine's
// `applyThemeCss` (in the application, whose context the page does not expose).
const SWITCH_ROUNDS = async (driver: "kit" | "engine"): Promise<Rounds> => {
  const ids = ["nord", "gruvbox", "dracula", "fc-1", "solarized", "tokyonight"]
  const setTheme = (id: string) => {
    if (driver === "kit") window.kitTheme.setTheme(id)
    else {
      const engine = (window as unknown as { benchTheme: typeof import("./engine-entry") }).benchTheme
      engine.applyThemeCss(engine.BUILTIN_THEMES[id]!, id, document.documentElement.dataset.colorScheme === "dark" ? "dark" : "light")
    }
  }
  const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve)))
  // The frame the change is painted in: its animation-frame callback runs after the style change
  // and before that frame's paint; the task after it runs once the frame is out.
  const toPaintedFrame = async (change: () => void) => {
    await frame()
    await frame()
    const start = performance.now()
    change()
    const script = performance.now() - start
    await frame()
    return { frame: performance.now() - start, script }
  }
  const rounds: Rounds = { themes: [], unheld: [], floors: [], empties: [], scripts: [], transitions: 0, elements: 0 }
  for (let run = 0; run < 60; run++) {
    const theme = await toPaintedFrame(() => setTheme(ids[run % ids.length]!))
    rounds.themes.push(theme.frame)
    rounds.scripts.push(theme.script)
    rounds.transitions += document.getAnimations().filter((animation) => animation instanceof CSSTransition).length
    const unheld = () => {
      setTheme(ids[(run + 3) % ids.length]!)
      delete document.documentElement.dataset.themeSwitching
    }
    rounds.unheld.push((await toPaintedFrame(unheld)).frame)
    rounds.floors.push((await toPaintedFrame(() => document.documentElement.style.setProperty("--bench-unread", String(run)))).frame)
    rounds.empties.push((await toPaintedFrame(() => undefined)).frame)
  }
  rounds.elements = document.getElementsByTagName("*").length
  return rounds
}

/** The engine as one script that defines `benchTheme`. */
async function bundleEngine(): Promise<string> {
  const result = await build({
    configFile: false,
    logLevel: "warn",
    build: { write: false, minify: false, lib: { entry: engineEntry, formats: ["iife"], name: "benchTheme" } },
  })
  const outputs = result as { output: { code: string }[] } | { output: { code: string }[] }[]
  return (Array.isArray(outputs) ? outputs[0]! : outputs).output[0]!.code
}

function reportRounds(where: string, rounds: Rounds) {
  const { themes, unheld, floors, empties, scripts, transitions, elements } = rounds
  console.log(
    [
      `${where}: theme change to painted frame: median ${median(themes).toFixed(1)} ms, p90 ${p90(themes).toFixed(1)} ms over ${themes.length} changes (bound 16 ms); of it the script (engine, style element, storage) median ${median(scripts).toFixed(2)} ms`,
      `${where}: the same without holding transitions: median ${median(unheld).toFixed(1)} ms; held / unheld ${(median(themes) / median(unheld)).toFixed(2)}`,
      `${where}: floor, one unread root custom property to painted frame: median ${median(floors).toFixed(1)} ms; theme change / floor ${(median(themes) / median(floors)).toFixed(2)}`,
      `${where}: a frame with nothing changed, awaited the same way: median ${median(empties).toFixed(1)} ms; so the theme change itself costs median ${(median(themes) - median(empties)).toFixed(1)} ms of rendering beyond the wait for the display's frame`,
      `${where}: colour transitions running in the frame after a change: ${transitions} over ${themes.length} changes; ${elements} elements; load average ${loadavg()[0]!.toFixed(1)} on ${availableParallelism()} cores`,
    ].join("\n"),
  )
}

it("setTheme to the next painted frame, on the kit fixture in Chromium", async () => {
  await build({ configFile: kitConfig, logLevel: "warn" })
  const server = await preview({ configFile: kitConfig, logLevel: "warn", preview: { host: "127.0.0.1", port: 0 } })
  const chromium = await launchChromium()
  try {
    const page = await chromium.context.newPage()
    await page.goto(server.resolvedUrls!.local[0]!)
    await page.getByTestId("states-section").waitFor()
    reportRounds("Chromium, kit fixture, setTheme", await page.evaluate(SWITCH_ROUNDS, "kit" as const))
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
      // The reload waits for the script's answer: a page that navigates inside the driver's script
      // never answers.
      `localStorage.setItem("ferncast-theme-id", "nord"); localStorage.setItem("ferncast-color-scheme", "dark"); setTimeout(() => location.reload(), 50)`,
    )
    await waitOnPage(first, "return document.documentElement.dataset.theme === 'nord' && !!document.getElementById('fc-theme')", 60_000)
    const expected = await first.session.execute<string>("return getComputedStyle(document.body).backgroundColor")
    // The script as shipped, run again in the web view with the stored theme in place. Its text
    // goes into the driver's own script: the page's content policy forbids eval.
    // The web view's clock ticks in whole milliseconds, so the runs are timed together.
    const runs = 200
    const total = await first.session.execute<number>(
      `const start = performance.now()
       for (let i = 0; i < ${runs}; i++) {
         ${preloadScript}
         document.getElementById("fc-theme-preload")?.remove()
       }
       return performance.now() - start`,
    )
    // A theme change in the real web view, on the home page: the engine's own code, bundled and
    // run in the page, since the application does not hand its Theme context to the driver.
    await first.session.execute(`${await bundleEngine()}; window.benchTheme = benchTheme`)
    await first.session.execute(`window.benchRounds = undefined; (${SWITCH_ROUNDS.toString()})("engine").then((rounds) => { window.benchRounds = rounds })`)
    reportRounds("WebKitGTK, application home, applyThemeCss", await waitOnPage<Rounds>(first, "return window.benchRounds", 600_000))
    await first.stop()
    console.log(`preload script run time in WebKitGTK: ${(total / runs).toFixed(3)} ms a run, the mean of ${runs} runs timed together (bound 1 ms); with the removal of its style element after each`)

    let themed = 0
    const failed: string[] = []
    for (let launch = 0; launch < launches; launch++) {
      // A launch that fails (the driver losing the web view on a loaded machine, say) is counted
      // and named, not taken for a first look in the wrong theme.
      let app: Awaited<ReturnType<typeof launchApp>> | undefined
      try {
        app = await launchApp({ home, env: await env() })
        const look = await app.session.execute<{ theme?: string; background: string; preloadOrLive: boolean }>(`return {
          theme: document.documentElement.dataset.theme,
          background: getComputedStyle(document.body).backgroundColor,
          preloadOrLive: !!(document.getElementById("fc-theme-preload") || document.getElementById("fc-theme")),
        }`)
        if (look.theme === "nord" && look.background === expected && look.preloadOrLive) themed++
      } catch (error) {
        failed.push(error instanceof Error ? error.message.split("\n")[0]! : String(error))
      } finally {
        await app?.stop()
      }
    }
    const measured = launches - failed.length
    console.log(
      `first look already in the chosen theme: ${themed} of ${measured} launches${failed.length ? `; ${failed.length} launches failed: ${failed.join("; ")}` : ""}`,
    )
  } finally {
    rmSync(home, { recursive: true, force: true, maxRetries: 30, retryDelay: 100 })
  }
})
