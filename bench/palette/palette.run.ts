// From each key press of a six-letter query to the painted palette list, with 300 commands,
// 200 files from the file search and 500 sessions: on the commands fixture in Chromium, and in
// the real application with the stand-in's file search. Run:
//   LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/palette/vitest.config.ts
import { existsSync, mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { fileURLToPath } from "node:url"
import { preview } from "vite"
import { it } from "vitest"
import { launchChromium } from "../../tests/browser/chromium"
import { startTrace } from "../common/chromium-trace"
import { buildForProduction } from "../common/production-build"
import { freePort, larkspanBinary, launchApp, waitOnPage } from "../../tests/e2e/harness"
import { MEASURE_PALETTE, type PaletteTimes, summary } from "./measure"

const QUERY = "comman"
const ROUNDS = Number(process.env.LARKSPAN_PALETTE_ROUNDS ?? 10)
const fixtureConfig = fileURLToPath(new URL("../../tests/browser/commands/vite.config.ts", import.meta.url))

it("key press to painted list, on the commands fixture in Chromium", async () => {
  await buildForProduction(fixtureConfig)
  const server = await preview({ configFile: fixtureConfig, logLevel: "warn", preview: { host: "127.0.0.1", port: 0 } })
  const chromium = await launchChromium()
  try {
    const page = await chromium.context.newPage()
    await page.goto(server.resolvedUrls!.local[0]!)
    await page.getByTestId("commands-ready").waitFor()
    await page.evaluate(() => window.commandsFixture.loadBench(300, 200, 500))
    await page.keyboard.press("Control+Shift+P")
    await page.locator("[data-component=dialog-select-file] [data-slot=list-search-input]").waitFor()
    const body = `return (async (args) => { ${MEASURE_PALETTE} })(arguments[0])`
    // LARKSPAN_PALETTE_TRACE=FILE writes a performance trace of the measured presses to FILE.
    const tracePath = process.env.LARKSPAN_PALETTE_TRACE
    const endTrace = await startTrace(chromium.context, page, tracePath, ["disabled-by-default-v8.cpu_profiler"])
    const result = await page.evaluate(
      ([source, args]) => new Function(source)(args) as Promise<PaletteTimes>,
      [body, [QUERY, ROUNDS]] as const,
    )
    await endTrace()
    console.log(summary("Chromium", result))
  } finally {
    await chromium.close()
    await server.close()
  }
})

it("key press to painted list, in the application with the stand-in", async () => {
  if (!existsSync(larkspanBinary)) return console.log(`the application is not built (${larkspanBinary}); skipped`)
  const root = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-bench-palette-")))
  const project = join(root, "project")
  for (let index = 0; index < 200; index++) {
    const folder = join(project, "src", `module-${index % 20}`)
    mkdirSync(folder, { recursive: true })
    writeFileSync(join(folder, `component-${index}.tsx`), "export {}\n")
  }
  const app = await launchApp({ home: join(root, "home"), env: { FERNCAST_PORT: String(await freePort()) } })
  try {
    await waitOnPage(app, "return !!document.querySelector('[data-component=home]')", 60_000)
    // 500 sessions in the project, in batches: each driver script must end within 30 s.
    for (let first = 0; first < 500; first += 50) {
      await app.session.execute(
        `const [project, first] = args
        const server = document.querySelector("[data-component=app]").dataset.server
        const headers = { Authorization: "Basic " + btoa("ferncast:" + window.__FERNCAST__.serverPassword), "x-ferncast-directory": project, "Content-Type": "application/json" }
        if (first === 0) await window.__PLATFORM__.http.fetch(server + "/project/current", { headers })
        await Promise.all(Array.from({ length: 50 }, (_, index) =>
          window.__PLATFORM__.http.fetch(server + "/session", { method: "POST", headers, body: JSON.stringify({ title: "Session about commands " + (first + index) }) })))`,
        project,
        first,
      )
    }
    const link = `[data-slot=home-project][data-directory="${project}"]`
    await waitOnPage(app, "return !!document.querySelector(args[0])", 30_000, link)
    await app.session.execute("document.querySelector(args[0]).click()", link)
    await waitOnPage(app, "return !!document.querySelector('[data-component=session-page]')", 30_000)
    // The palette's keys; the application registers only its own few commands so far.
    await app.session.command("POST", "/actions", {
      actions: [{ type: "key", id: "k", actions: ["\uE009", "\uE008", "p"].map((value) => ({ type: "keyDown", value })).concat(["p", "\uE008", "\uE009"].map((value) => ({ type: "keyUp", value }))) }],
    })
    await waitOnPage(app, "return !!document.querySelector('[data-component=dialog-select-file] [data-slot=list-search-input]')", 10_000)
    // One round per driver script, for the same 30 s limit.
    const all: PaletteTimes = { times: [], firsts: [], idle: [], rows: 0 }
    for (let round = 0; round < ROUNDS; round++) {
      const result = await app.session.execute<PaletteTimes>(MEASURE_PALETTE, QUERY, 1)
      all.times.push(...result.times)
      all.firsts.push(...result.firsts)
      all.idle.push(...result.idle)
      all.rows = result.rows
    }
    console.log(summary("Application (WebKitGTK), the application's own commands only", all))
  } finally {
    await app.stop()
    rmSync(root, { recursive: true, force: true })
  }
})
