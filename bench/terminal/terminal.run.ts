// Floods in the terminal panel, in Chromium: `yes | head -c 50M` and a 50 MB log of long,
// colour-heavy lines printed by a real shell through the stand-in, against the bare emulator
// writing the same characters from memory in the pieces the panel writes, in a box of the panel's
// size. Figures: bytes per second to an end marker on screen and the worst lateness of a 10 ms
// timer (the longest main-thread block). Also Ctrl+C to a prompt in the middle of a flood, with and
// without flow control, and the size of the saved record at 10,000 lines. The application's half is terminal-app.run.ts. Run:
//   LARKSPAN_CLI_BIN=build/bin/larkspan-cli npx vitest run -c bench/terminal/vitest.config.ts
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { fileURLToPath } from "node:url"
import type { Page } from "playwright-core"
import { build, preview } from "vite"
import { afterAll, beforeAll, describe, it } from "vitest"
import { launchChromium, type Chromium } from "../../tests/browser/chromium"
import { startStandin, type Standin } from "../../tests/sidecar/standin"
import {
  BYTES,
  bareFlood,
  ended,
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

const config = fileURLToPath(new URL("./page/vite.config.ts", import.meta.url))
const project = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-terminal-bench-")))
const sgrFile = join(project, "sgr.log")

let server: Awaited<ReturnType<typeof preview>>
let chromium: Chromium
let standin: Standin
let base = ""

beforeAll(async () => {
  writeFileSync(sgrFile, sgrLog(BYTES))
  mkdirSync(join(project, "home"))
  await build({ configFile: config, logLevel: "warn" })
  server = await preview({ configFile: config, logLevel: "warn", preview: { host: "127.0.0.1", port: 0 } })
  base = server.resolvedUrls!.local[0]!
  chromium = await launchChromium()
  // The shells start in a home of their own: no start-up files of the machine's.
  standin = await startStandin({ HOME: join(project, "home") })
})
afterAll(async () => {
  await chromium?.close()
  await server?.close()
  await standin?.dispose()
  rmSync(project, { recursive: true, force: true })
})

const runner =
  (page: Page): PageRun =>
  (body, ...args) =>
    page.evaluate(
      ([source, values]) => new Function("args", `return (async () => {${source}})()`)(values),
      [body, args] as const,
    ) as never

/**
 * Makes the page deaf to the server's offer of flow control (binary messages never reach the
 * view), so that it behaves as a page that does not know the scheme: the comparison for Ctrl+C.
 */
function ignoreFlowOffer() {
  const Native = window.WebSocket
  window.WebSocket = class extends Native {
    constructor(...args: ConstructorParameters<typeof WebSocket>) {
      super(...args)
      this.addEventListener("message", (event) => {
        if (typeof event.data !== "string") event.stopImmediatePropagation()
      })
    }
  }
}

async function panelPage(options: { flowControl?: boolean } = {}): Promise<Page> {
  const page = await chromium.context.newPage()
  if (options.flowControl === false) await page.addInitScript(ignoreFlowOffer)
  const password = Buffer.from(standin.authorization.replace(/^Basic /, ""), "base64").toString().split(":")[1]!
  const url = new URL(`${base}index.html`)
  url.search = new URLSearchParams({ server: standin.baseUrl, password, directory: project }).toString()
  await page.goto(url.href)
  await page.getByTestId("terminal-ready").filter({ hasText: "ready" }).waitFor()
  await page.locator("[data-slot=terminal-panel-new]").click()
  await page.locator(`${PANEL_BOX} textarea`).waitFor({ state: "attached" })
  await page.locator(PANEL_BOX).click()
  await page.keyboard.type("stty -echoctl; clear; echo READY-$((2+3))\n")
  await page.locator(PANEL_ROWS).filter({ hasText: /^READY-5/ }).waitFor()
  return page
}

describe("the terminal panel in Chromium", () => {
  it("floods through the stand-in against the bare emulator", async () => {
    const lines: string[] = []
    for (const flood of floods(sgrFile)) {
      const page = await panelPage()
      const box = await page.locator(PANEL_BOX).boundingBox()
      await page.keyboard.type(`clear; ${flood.command}`)
      const panel = await panelFlood(runner(page), () => page.keyboard.press("Enter"), flood.marker)
      await page.close()

      const bare = await chromium.context.newPage()
      await bare.goto(`${base}bare.html`)
      await bare.waitForFunction(() => !!window.bare)
      const setup = await bare.evaluate(
        ([kind, bytes, size]) => window.bare.prepare(kind, bytes, size),
        [flood.kind, BYTES, { width: box!.width, height: box!.height }] as const,
      )
      const yardstick = await bareFlood(runner(bare))
      await bare.close()
      lines.push(report("Chromium", flood.name, panel, yardstick, setup))
      console.log(lines.at(-1))
    }
    console.log(load())
  })

  it("Ctrl+C in the middle of a flood, and the saved record at 10,000 lines", async () => {
    // First as a page without flow control, then with it (the page kept for the record below).
    let page!: Page
    for (const flowControl of [false, true]) {
      page = await panelPage({ flowControl })
      const run = runner(page)
      await page.keyboard.type("yes\n")
      await page.waitForTimeout(1_000)
      const start = await run<number>(WATCH_ROWS, PANEL_ROWS, "CC-2")
      await page.keyboard.press("Control+c")
      await page.keyboard.type("echo CC-$((1+1))\n")
      const end = await ended(run, 120_000)
      console.log(
        `Chromium: Ctrl+C one second into \`yes\`, ${flowControl ? "with" : "without"} flow control: ` +
          `prompt and the next command's output after ${(end - start).toFixed(0)} ms`,
      )
      if (!flowControl) await page.close()
    }
    const run = runner(page)

    await run(WATCH_ROWS, PANEL_ROWS, "LINES-DONE")
    await page.keyboard.type(
      "clear; for i in $(seq 1 10000); do printf '\\033[32m%05d\\033[0m line \\033[1mof\\033[0m the log\\n' $i; done; echo LINES-DONE\n",
    )
    await ended(run, 120_000)
    await page.evaluate(() => window.terminalFixture.setOpen(false))
    const stored = await page.evaluate(() => window.terminalFixture.stored() ?? "")
    const record = JSON.parse(stored || "{}") as { all?: { buffer?: string; tail?: string }[] }
    console.log(
      `saved record after 10,000 coloured lines: ${(stored.length / 1024).toFixed(0)} KiB ` +
        `(screen ${((record.all?.[0]?.buffer?.length ?? 0) / 1024).toFixed(0)} KiB, tail ${((record.all?.[0]?.tail?.length ?? 0) / 1024).toFixed(0)} KiB)`,
    )
    await page.close()
  })
})
