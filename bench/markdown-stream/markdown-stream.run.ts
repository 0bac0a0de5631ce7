// Streams a 20 KB answer with five code blocks and maths in 200 steps through the whole Markdown
// pipeline (convert, typeset, highlight, sanitise, patch, layout) and prints the time per update
// and the DOM nodes added and removed per update, block by block as the view renders and, for a
// ratio in the same run, with typesetting, highlighting and sanitising over the whole document:
//   - in Chromium, with the page-side converter, on the Markdown fixture page;
//   - in WebKitGTK (its MiniBrowser under WebKitWebDriver), on the same page, when a display is
//     available;
//   - in the real application, the shell's converter over the command bridge for the same 200
//     texts (what the native path adds per update), when a display and the built application are
//     available.
//   npx vitest run -c bench/markdown-stream/vitest.config.ts   (under xvfb-run for the WebKit figures)

import { spawn } from "node:child_process"
import { existsSync } from "node:fs"
import { fileURLToPath } from "node:url"
import { chromium } from "playwright-core"
import { build, preview, type PreviewServer } from "vite"
import { afterAll, beforeAll, it } from "vitest"
import { CHROMIUM } from "../../tests/browser/chromium"
import { freePort, larkspanBinary, launchApp } from "../../tests/e2e/harness"
import { createSession } from "../../tests/e2e/webdriver"
import { buildAnswer, prefixes } from "./answer"

interface Step {
  ms: number
  added: number
  removed: number
  stages: number[]
}

const STAGES = ["convert", "typeset+highlight+sanitise", "patch", "layout"]

const MINI_BROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
const configFile = fileURLToPath(new URL("../../tests/browser/markdown/vite.config.ts", import.meta.url))
const answer = buildAnswer()
const texts = prefixes(answer)

let server: PreviewServer
let url = ""

beforeAll(async () => {
  await build({ configFile, logLevel: "warn" })
  server = await preview({ configFile, logLevel: "warn", preview: { host: "127.0.0.1", port: 0, open: false } })
  url = server.resolvedUrls!.local[0]!
})
afterAll(async () => {
  await server?.close()
})

const quantile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!
}
const fmt = (value: number) => value.toFixed(value < 10 ? 2 : 1)

function report(name: string, steps: Step[], finalNodes: number) {
  const ms = steps.map((step) => step.ms)
  const touched = steps.slice(1).map((step) => step.added + step.removed)
  console.log(
    `${name}: per update median ${fmt(quantile(ms, 0.5))} ms, p99 ${fmt(quantile(ms, 0.99))} ms, max ${fmt(Math.max(...ms))} ms; ` +
      `nodes added+removed per update median ${quantile(touched, 0.5)}, p99 ${quantile(touched, 0.99)} ` +
      `(the finished view holds ${finalNodes} nodes)\n  median per stage: ` +
      STAGES.map((stage, index) => `${stage} ${fmt(quantile(steps.map((step) => step.stages[index]!), 0.5))}`).join(", ") +
      " ms\n  without the page-side converter (the application converts in the shell): " +
      `median ${fmt(quantile(steps.map((step) => step.ms - step.stages[0]!), 0.5))} ms, ` +
      `p99 ${fmt(quantile(steps.map((step) => step.ms - step.stages[0]!), 0.99))} ms`,
  )
}

const finalNodesScript = `return document.querySelectorAll('[data-testid="bench"] *').length`

it("Chromium, page-side converter", async () => {
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ["--no-sandbox", "--disable-gpu"] })
  const page = await browser.newPage({ viewport: { width: 1100, height: 900 } })
  await page.goto(url)
  await page.locator("body[data-ready]").waitFor({ state: "attached" })
  // A first pass warms the highlighter and its grammars, as a running application already has.
  await page.evaluate((all) => window.markdown.stream(all.slice(-1)), texts)
  console.log(`answer: ${answer.length} bytes, ${texts.length} updates`)
  // Block by block first: the whole-document pass then finds the tail blocks' sanitising
  // memoised, which only favours it.
  const medians: number[] = []
  for (const whole of [false, true]) {
    const steps = await page.evaluate(([all, whole]) => window.markdown.stream(all, { whole }), [texts, whole] as const)
    const nodes = await page.evaluate(() => document.querySelectorAll('[data-testid="bench"] *').length)
    report(`Chromium, ${whole ? "whole document" : "block by block"}`, steps, nodes)
    medians.push(quantile(steps.map((step) => step.ms), 0.5))
  }
  console.log(`Chromium: block by block / whole document, median per update: ${(medians[0]! / medians[1]!).toFixed(2)}`)
  await browser.close()
})

it("WebKitGTK and the shell's converter", async () => {
  if (!process.env.DISPLAY) return console.log("no DISPLAY: WebKit figures skipped (run under xvfb-run)")
  const port = await freePort()
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { stdio: "ignore" })
  try {
    const base = `http://127.0.0.1:${port}`
    for (let attempt = 0; attempt < 100; attempt++) {
      if (await fetch(`${base}/status`).then((r) => r.ok, () => false)) break
      await new Promise((resolve) => setTimeout(resolve, 100))
    }
    const session = await createSession(base, MINI_BROWSER, [])
    await session.command("POST", "/url", { url })
    for (let attempt = 0; attempt < 100; attempt++) {
      if (await session.execute<boolean>("return !!document.body.dataset.ready")) break
      await new Promise((resolve) => setTimeout(resolve, 100))
    }
    await session.execute("await window.markdown.stream(args[0])", texts.slice(-1))
    const medians: number[] = []
    for (const whole of [false, true]) {
      // In four runs of 50 updates, inside the driver's script time limit.
      const steps: Step[] = []
      for (let start = 0; start < texts.length; start += 50) {
        steps.push(
          ...(await session.execute<Step[]>(
            "return window.markdown.stream(args[0], args[1])",
            texts.slice(start, start + 50),
            { resume: start > 0, whole },
          )),
        )
      }
      report(`WebKitGTK, ${whole ? "whole document" : "block by block"}`, steps, await session.execute<number>(finalNodesScript))
      medians.push(quantile(steps.map((step) => step.ms), 0.5))
    }
    console.log(`WebKitGTK: block by block / whole document, median per update: ${(medians[0]! / medians[1]!).toFixed(2)}`)
    const rendered = await session.execute<number[]>(
      `const view = document.querySelector('[data-testid="bench"]')
      return [view.querySelectorAll("pre.shiki").length, view.querySelectorAll(".katex").length]`,
    )
    console.log(`WebKitGTK shows ${rendered[0]} highlighted code blocks and ${rendered[1]} typeset formulas`)
    await session.close()
  } finally {
    driver.kill("SIGTERM")
  }

  if (!existsSync(larkspanBinary)) return console.log("the application is not built: native figures skipped")
  const app = await launchApp()
  try {
    const times = await app.session.execute<number[]>(
      `const times = []
      for (const markdown of args[0]) {
        const start = performance.now()
        await window.__PLATFORM__.core.invoke("parse_markdown_command", { markdown })
        times.push(performance.now() - start)
      }
      return times`,
      texts,
    )
    console.log(
      `the shell's converter from the page (round trip, ${texts.length} growing texts): median ${fmt(quantile(times, 0.5))} ms, p99 ${fmt(quantile(times, 0.99))} ms`,
    )
  } finally {
    await app.stop()
  }
})
