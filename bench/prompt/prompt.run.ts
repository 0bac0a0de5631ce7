// The prompt editor's speed: key press to painted caret in a 2,000-character prompt with 20 pills,
// and again with a 5 MB image attached (the draft record holds it), on the prompt fixture in
// Chromium; and Enter to the painted optimistic turn in the real application with the stand-in.
// Run:
//   NODE_ENV=production LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/prompt/vitest.config.ts
// (NODE_ENV for the production build of the fixture: under the test runner the page would get
// the framework's much slower development build).
import { existsSync, mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { fileURLToPath } from "node:url"
import { build, preview } from "vite"
import { loadavg } from "node:os"
import { it } from "vitest"
import { launchChromium } from "../../tests/browser/chromium"
import { larkspanBinary, launchApp, waitOnPage } from "../../tests/e2e/harness"
import { INSTALL_KEY_TIMING, percentile, summary } from "./measure"

const KEYS = Number(process.env.LARKSPAN_PROMPT_KEYS ?? 200)
const SENDS = Number(process.env.LARKSPAN_PROMPT_SENDS ?? 10)
const EDITOR = "[data-component=prompt-input]"
const fixtureConfig = fileURLToPath(new URL("../../tests/browser/prompt/vite.config.ts", import.meta.url))

it("key press to painted caret, on the prompt fixture in Chromium", async () => {
  await build({ configFile: fixtureConfig, mode: "production", logLevel: "warn" })
  const server = await preview({ configFile: fixtureConfig, logLevel: "warn", preview: { host: "127.0.0.1", port: 0 } })
  const chromium = await launchChromium()
  console.log(`load average ${loadavg()[0]!.toFixed(1)} on 8 cores`)
  try {
    for (const [label, query] of [
      ["2,000 characters, 20 pills", "?draft=bench"],
      ["the same with a 5 MB image", "?draft=bench&image=5mb"],
    ] as const) {
      const page = await chromium.context.newPage()
      await page.goto(`${server.resolvedUrls!.local[0]!}${query}`)
      await page.locator("[data-type=file]").nth(19).waitFor()
      await page.locator(EDITOR).click()
      await page.keyboard.press("End")
      await page.evaluate((source) => new Function("args", source)(["[data-component=prompt-input]"]), INSTALL_KEY_TIMING)
      // The main thread's busy time per key (all tasks, and scripts alone) beside the latency,
      // which on a loaded machine says more about waiting for a CPU than about the page.
      const cdp = await page.context().newCDPSession(page)
      await cdp.send("Performance.enable")
      const metrics = async () => Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((entry) => [entry.name, entry.value]))
      const before = await metrics()
      for (let key = 0; key < KEYS; key++) {
        await page.keyboard.type(key % 10 === 9 ? " " : "x")
        await page.waitForTimeout(5)
      }
      await page.waitForTimeout(100)
      const after = await metrics()
      const perKey = (name: string) => ((((after[name] ?? 0) - (before[name] ?? 0)) * 1000) / KEYS).toFixed(2)
      const times = await page.evaluate(() => (window as unknown as { promptBench: number[] }).promptBench)
      console.log(`${summary(`Chromium, ${label}`, times, 16)}; main thread busy ${perKey("TaskDuration")} ms per key, scripts ${perKey("ScriptDuration")} ms`)
      await page.close()
    }
  } finally {
    await chromium.close()
    await server.close()
  }
})

it("Enter to the painted optimistic turn, in the application with the stand-in", async () => {
  if (!existsSync(larkspanBinary)) return console.log(`the application is not built (${larkspanBinary}); skipped`)
  const project = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-bench-prompt-")))
  const app = await launchApp({ env: { LARKSPAN_STANDIN_CHUNK_MS: "1" } })
  try {
    const { url, password } = await waitOnPage<{ url: string; password: string }>(
      app,
      `const main = document.querySelector("[data-component=app]")
      if (main?.dataset.connection !== "open") return null
      return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
      60_000,
    )
    const session = await app.session.execute<string>(
      `const [url, directory, password] = args
      const response = await window.__PLATFORM__.http.fetch(url + "/session", {
        method: "POST",
        headers: { Authorization: "Basic " + btoa("ferncast:" + password), "Content-Type": "application/json", "x-ferncast-directory": directory },
        body: "{}",
      })
      return (await response.json()).id`,
      url,
      project,
      password,
    )
    const segment = Buffer.from(project).toString("base64url")
    await app.session.execute(`history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`, `/${segment}/session/${session}`)
    await waitOnPage(app, `return !!document.querySelector(args[0])`, 30_000, EDITOR)
    // Per send: the keydown's own synchronous work, the moment the turn entered the page, the
    // start of the frame that drew it and that frame's paint, each from the keydown.
    const sends: Array<{ handled: number; inserted: number; frame: number; painted: number }> = []
    for (let send = 0; send < SENDS; send++) {
      await waitOnPage(app, `return document.querySelector("[data-action=prompt-submit]")?.getAttribute("aria-label") === "Send"`, 30_000)
      const timing = await app.session.execute<{ handled: number; inserted: number; frame: number; painted: number }>(
        `const [selector, text] = args
        const editor = document.querySelector(selector)
        editor.focus()
        document.execCommand("insertText", false, text)
        const before = document.querySelectorAll("[data-message-id]").length
        const moments = {}
        const painted = new Promise((resolve) => {
          const observer = new MutationObserver(() => {
            if (document.querySelectorAll("[data-message-id]").length === before) return
            observer.disconnect()
            moments.inserted = performance.now()
            requestAnimationFrame(() => {
              moments.frame = performance.now()
              const channel = new MessageChannel()
              channel.port1.onmessage = () => resolve(performance.now())
              channel.port2.postMessage(null)
            })
          })
          observer.observe(document.body, { childList: true, subtree: true })
        })
        const started = performance.now()
        editor.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", code: "Enter", bubbles: true, cancelable: true }))
        const handled = performance.now()
        const end = await painted
        return { handled: handled - started, inserted: moments.inserted - started, frame: moments.frame - started, painted: end - started }`,
        EDITOR,
        `quick benchmark prompt ${send}`,
      )
      sends.push(timing)
    }
    const times = sends.map((send) => send.painted)
    const median = (pick: (send: (typeof sends)[number]) => number) => percentile(sends.map(pick), 50).toFixed(1)
    console.log(
      `application, Enter: medians from the keydown: its handler returned ${median((send) => send.handled)} ms, ` +
        `turn in the page ${median((send) => send.inserted)} ms, its frame began ${median((send) => send.frame)} ms, painted ${median((send) => send.painted)} ms`,
    )
    console.log(summary("application, Enter to optimistic turn", times, 50))
    console.log(`application, Enter to optimistic turn, each send in order (ms): ${times.map((time) => time.toFixed(0)).join(", ")}`)
  } finally {
    await app.stop()
    rmSync(project, { recursive: true, force: true })
  }
})
