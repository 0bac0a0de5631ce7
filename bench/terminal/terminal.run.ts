// Floods in the terminal panel: `yes | head -c 50M` and a 50 MB log of long, colour-heavy lines
// printed by a real shell through the stand-in, against the bare emulator writing the same bytes
// from memory in the stand-in's read size. Figures: bytes per second to an end marker on screen
// and the worst lateness of a 10 ms timer (the longest main-thread block). Also Ctrl+C to a
// prompt in the middle of a flood, and the size of the saved record at 10,000 lines. Run:
//   LARKSPAN_CLI_BIN=build/bin/larkspan-cli npx vitest run -c bench/terminal/vitest.config.ts
import { mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { fileURLToPath } from "node:url"
import type { Page } from "playwright-core"
import { build, preview } from "vite"
import { afterAll, beforeAll, it } from "vitest"
import { launchChromium, type Chromium } from "../../tests/browser/chromium"
import { startStandin, type Standin } from "../../tests/sidecar/standin"
import { sgrLog } from "./payloads"

const BYTES = Number(process.env.LARKSPAN_TERMINAL_BENCH_BYTES ?? 50_000_000)
const CHUNK = 16 * 1024
const config = fileURLToPath(new URL("./page/vite.config.ts", import.meta.url))
const project = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-terminal-bench-")))

let server: Awaited<ReturnType<typeof preview>>
let chromium: Chromium
let standin: Standin
let base = ""

beforeAll(async () => {
  writeFileSync(join(project, "sgr.log"), sgrLog(BYTES))
  await build({ configFile: config, logLevel: "warn" })
  server = await preview({ configFile: config, logLevel: "warn", preview: { host: "127.0.0.1", port: 0 } })
  base = server.resolvedUrls!.local[0]!
  chromium = await launchChromium()
  standin = await startStandin()
})
afterAll(async () => {
  await chromium?.close()
  await server?.close()
  await standin?.dispose()
  rmSync(project, { recursive: true, force: true })
})

/** Starts the 10 ms lateness probe in the page. */
const probe = (page: Page) =>
  page.evaluate(() => {
    const state = { max: 0, stop: false }
    ;(window as unknown as { lateness: typeof state }).lateness = state
    let expected = performance.now() + 10
    const tick = () => {
      const now = performance.now()
      state.max = Math.max(state.max, now - expected)
      expected = now + 10
      if (!state.stop) setTimeout(tick, 10)
    }
    setTimeout(tick, 10)
  })
const lateness = (page: Page) =>
  page.evaluate(() => {
    const state = (window as unknown as { lateness: { max: number; stop: boolean } }).lateness
    state.stop = true
    return state.max
  })

/** Resolves with the page's clock when the marker shows at the start of a row. */
const marker = (page: Page, text: string, timeout = 600_000) =>
  page.evaluate(
    ([needle, limit]) =>
      new Promise<number>((resolve, reject) => {
        const started = performance.now()
        const look = () => {
          const rows = document.querySelectorAll("#terminal-panel .xterm-rows > div, #terminal .xterm-rows > div")
          for (const row of rows) if (row.textContent?.startsWith(needle as string)) return resolve(performance.now())
          if (performance.now() - started > (limit as number)) return reject(new Error(`no ${needle}`))
          requestAnimationFrame(look)
        }
        look()
      }),
    [text, timeout] as const,
  )

async function panelPage(): Promise<Page> {
  const page = await chromium.context.newPage()
  const password = Buffer.from(standin.authorization.replace(/^Basic /, ""), "base64").toString().split(":")[1]!
  const url = new URL(`${base}index.html`)
  url.search = new URLSearchParams({ server: standin.baseUrl, password, directory: project }).toString()
  await page.goto(url.href)
  await page.getByTestId("terminal-ready").filter({ hasText: "ready" }).waitFor()
  await page.locator("[data-slot=terminal-panel-new]").click()
  await page.locator("#terminal-panel [data-component=terminal] textarea").waitFor({ state: "attached" })
  await page.locator("#terminal-panel [data-component=terminal]").click()
  await page.keyboard.type("stty -echoctl; clear\n")
  await page.waitForTimeout(500)
  return page
}

async function throughPanel(command: string): Promise<{ seconds: number; late: number }> {
  const page = await panelPage()
  await page.keyboard.type(`${command}; echo END-$((1+1))-MARK`)
  await probe(page)
  const start = await page.evaluate(() => performance.now())
  const seen = marker(page, "END-2-MARK")
  await page.keyboard.press("Enter")
  const end = await seen
  const late = await lateness(page)
  await page.close()
  return { seconds: (end - start) / 1000, late }
}

async function bare(kind: "yes" | "sgr"): Promise<{ seconds: number; late: number }> {
  const page = await chromium.context.newPage()
  await page.goto(`${base}bare.html`)
  await page.waitForFunction(() => !!window.bare)
  await probe(page)
  const start = await page.evaluate(() => performance.now())
  const seen = marker(page, "END-MARK")
  await page.evaluate(([kind, bytes, chunk]) => window.bare.run(kind, bytes, chunk), [kind, BYTES, CHUNK] as const)
  const end = await seen
  const late = await lateness(page)
  await page.close()
  return { seconds: (end - start) / 1000, late }
}

const rate = (seconds: number) => `${(BYTES / 1e6 / seconds).toFixed(1)} MB/s`

it("floods through the stand-in against the bare emulator, in Chromium", async () => {
  for (const [name, command, kind] of [
    ["yes | head -c", `yes | head -c ${BYTES}`, "yes"],
    ["SGR-heavy log", `cat ${join(project, "sgr.log")}`, "sgr"],
  ] as const) {
    const panel = await throughPanel(command)
    const yardstick = await bare(kind)
    console.log(
      `${name} ${BYTES / 1e6} MB: panel ${rate(panel.seconds)} (longest block ${panel.late.toFixed(0)} ms), ` +
        `bare emulator ${rate(yardstick.seconds)} (longest block ${yardstick.late.toFixed(0)} ms): ` +
        `ratio ${(yardstick.seconds / panel.seconds).toFixed(2)} (target at least 0.8, no block over 100 ms)`,
    )
  }
})

it("Ctrl+C in the middle of a flood, and the saved record at 10,000 lines", async () => {
  const page = await panelPage()
  await page.keyboard.type("yes\n")
  await page.waitForTimeout(1_000)
  const start = await page.evaluate(() => performance.now())
  await page.keyboard.press("Control+c")
  await page.keyboard.type("echo CC-$((1+1))\n")
  const end = await marker(page, "CC-2", 120_000)
  console.log(`Ctrl+C one second into \`yes\`: prompt and the next command's output after ${(end - start).toFixed(0)} ms`)

  await page.keyboard.type("clear; for i in $(seq 1 10000); do printf '\\033[32m%05d\\033[0m line \\033[1mof\\033[0m the log\\n' $i; done; echo LINES-DONE\n")
  await marker(page, "LINES-DONE", 120_000)
  await page.evaluate(() => window.terminalFixture.setOpen(false))
  const stored = await page.evaluate(() => window.terminalFixture.stored() ?? "")
  const record = JSON.parse(stored || "{}") as { all?: { buffer?: string; tail?: string }[] }
  console.log(
    `saved record after 10,000 coloured lines: ${(stored.length / 1024).toFixed(0)} KiB ` +
      `(screen ${((record.all?.[0]?.buffer?.length ?? 0) / 1024).toFixed(0)} KiB, tail ${((record.all?.[0]?.tail?.length ?? 0) / 1024).toFixed(0)} KiB)`,
  )
  await page.close()
})
