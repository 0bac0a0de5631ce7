// The terminal benchmark's half in the application (WebKitGTK, the real target): the same two
// floods through the application's own agent server into its terminal panel, then the bare
// emulator that test builds pack under /__test__/terminal-bench/, in a box of the panel's size,
// with the DOM renderer and with the WebGL add-on; and Ctrl+C to a prompt in the middle of a
// flood. Skipped without LARKSPAN_BIN_DIR. Run:
//   LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/terminal/vitest.config.ts terminal-app
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, it } from "vitest"
import { freePort, launchApp, pressWithControl, type RunningApp, waitOnPage } from "../../tests/e2e/harness"
import { KEY, press, typeText } from "../../tests/e2e/input"
import {
  BYTES,
  bareFlood,
  ended,
  type Flood,
  floods,
  load,
  PANEL_BOX,
  PANEL_ROWS,
  type PageRun,
  panelFlood,
  report,
  WATCH_ROWS,
} from "./flood"
import { sgrLog } from "./payloads"

const BARE = "app://localhost/__test__/terminal-bench/bare.html"

describe.skipIf(!process.env.LARKSPAN_BIN_DIR)("the terminal panel in the application", () => {
  const root = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-terminal-bench-app-")))
  const home = join(root, "home")
  const project = join(root, "project")
  const sgrFile = join(project, "sgr.log")
  let app: RunningApp
  let run: PageRun

  beforeAll(async () => {
    mkdirSync(home)
    mkdirSync(project)
    writeFileSync(sgrFile, sgrLog(BYTES))
    const port = await freePort()
    app = await launchApp({ home, env: { FERNCAST_PORT: String(port) } })
    run = (body, ...args) => app.session.execute(body, ...args)
    await waitOnPage(app, "return !!window.__FERNCAST__?.serverPassword", 30_000)
    await run(
      `const headers = { Authorization: "Basic " + btoa("ferncast:" + window.__FERNCAST__.serverPassword), "x-ferncast-directory": args[0] }
      const response = await window.__PLATFORM__.http.fetch("http://127.0.0.1:" + args[1] + "/project/current", { headers })
      if (!response.ok) throw new Error("project: " + response.status)`,
      project,
      port,
    )
    const selector = `[data-slot=home-project][data-directory="${project}"]`
    await waitOnPage(app, "return !!document.querySelector(args[0])", 20_000, selector)
    await run("document.querySelector(args[0]).click()", selector)
    await waitOnPage(app, "return !!document.querySelector('[data-component=session-page]')", 20_000)
    await pressWithControl(app.session, "`")
    await waitOnPage(app, "return !!document.querySelector(args[0])", 30_000, `${PANEL_BOX} textarea`)
    await waitOnPage(app, `return document.activeElement?.closest?.("[data-component=terminal]") != null`)
    await typeText(app, "stty -echoctl; clear; echo READY-$((2+3))")
    await press(app, KEY.enter)
    await watchedRow("READY-5")
  }, 120_000)
  afterAll(async () => {
    await app?.stop()
    try {
      rmSync(root, { recursive: true, force: true })
    } catch {
      // The web view's processes may still be writing their caches.
    }
  })

  async function watchedRow(text: string, timeoutMs = 30_000) {
    await waitOnPage(app, "for (const row of document.querySelectorAll(args[0])) if (row.textContent.startsWith(args[1])) return true; return false", timeoutMs, PANEL_ROWS, text)
  }

  it("floods through the application's server against the bare emulator, with either renderer", async () => {
    const panels: Flood[] = []
    for (const flood of floods(sgrFile)) {
      await typeText(app, `clear; ${flood.command}`)
      panels.push(await panelFlood(run, () => press(app, KEY.enter), flood.marker))
    }

    await typeText(app, "yes")
    await press(app, KEY.enter)
    await new Promise((resolve) => setTimeout(resolve, 1_000))
    const pressed = await run<number>(WATCH_ROWS, PANEL_ROWS, "CC-2")
    await pressWithControl(app.session, "c")
    await typeText(app, "echo CC-$((1+1))")
    await press(app, KEY.enter)
    const end = await ended(run, 300_000)
    const ctrlC = `WebKitGTK: Ctrl+C one second into \`yes\`: prompt and the next command's output after ${(end - pressed).toFixed(0)} ms`

    const box = await run<{ width: number; height: number }>(
      "const rect = document.querySelector(args[0]).getBoundingClientRect(); return { width: rect.width, height: rect.height }",
      PANEL_BOX,
    )
    const lines: string[] = []
    for (const renderer of ["dom", "webgl"] as const) {
      for (const [index, flood] of floods(sgrFile).entries()) {
        // A fresh document for every flood (a change of the hash alone would keep the old one).
        await app.session.command("POST", "/url", { url: `${BARE}#${renderer}` })
        await app.session.command("POST", "/refresh", {})
        await waitOnPage(app, "return !!window.bare", 30_000)
        const setup = await run<string>("return await window.bare.prepare(args[0], args[1], args[2])", flood.kind, BYTES, box)
        lines.push(report("WebKitGTK", flood.name, panels[index]!, await bareFlood(run), setup))
        console.log(lines.at(-1))
      }
    }
    console.log(ctrlC)
    console.log(load())
  })
})
