// The Markdown figure as the page sees it: the shell's `parse_markdown_command` called from the
// page (the round trip included) against `marked` running in the same web view, by message size.
// Five interleaved samples per side and size; each sample repeats the conversion for about 200 ms.
//
//   node bench/markdown/in-page.mjs [--build-dir build]
//
// The shipped shell runs under the end-to-end harness (WebKitWebDriver, a private home); `marked`
// is loaded into the page by the driver. Messages come from the native benchmark's corpus.
import { execFileSync } from "node:child_process"
import { readFileSync } from "node:fs"
import { resolve } from "node:path"
import { benchOptions, repoRoot } from "../common/args.mjs"
import { createServer } from "vite"
import { ensureDisplay } from "../common/display.mjs"
import { median } from "../common/stats.mjs"

const values = benchOptions()
const buildDir = values.buildDir
const kSamples = 5
const messages = JSON.parse(execFileSync(resolve(buildDir, "bin/larkspan-bench-markdown"), ["--messages"], { encoding: "utf8" }))
const markedSource = readFileSync(resolve(repoRoot, "node_modules/marked/lib/marked.umd.js"), "utf8")

// One sample: convert `text` repeatedly for about 200 ms; milliseconds per conversion.
const sampleScript = `
  const [side, text] = args
  const convert = side === "native"
    ? () => window.__PLATFORM__.core.invoke("parse_markdown_command", { markdown: text })
    : async () => window.marked.parse(text, { gfm: true, breaks: false })
  await convert()
  let count = 0
  const start = performance.now()
  let now = start
  while (now - start < 200) {
    await convert()
    count++
    now = performance.now()
  }
  return (now - start) / count
`

process.env.LARKSPAN_BIN_DIR = resolve(buildDir, "bin")
const display = await ensureDisplay()
Object.assign(process.env, display.env)
const vite = await createServer({
  configFile: false,
  root: repoRoot,
  logLevel: "silent",
  appType: "custom",
  server: { middlewareMode: true, hmr: false, ws: false },
})
let app
try {
  const harness = await vite.ssrLoadModule(resolve(repoRoot, "tests/e2e/harness.ts"))
  app = await harness.launchApp()
  await app.session.execute(`${markedSource}\nreturn typeof window.marked.parse`)
  console.log(`Markdown in the page: parse_markdown_command from the page against marked in the same web view`)
  console.log(`(${kSamples} interleaved samples per side of about 200 ms each; ms per message, median (min–max))`)
  for (const [size, text] of Object.entries(messages)) {
    const times = { native: [], marked: [] }
    for (let i = 0; i < kSamples; i++)
      for (const side of i % 2 ? ["marked", "native"] : ["native", "marked"])
        times[side].push(await app.session.execute(sampleScript, side, text))
    const show = (list) => `${median(list).toFixed(3)} (${Math.min(...list).toFixed(3)}–${Math.max(...list).toFixed(3)})`
    console.log(
      `  ${`${(Number(size) / 1000).toFixed(1)} KB`.padStart(9)}: native ${show(times.native)}   marked ${show(times.marked)}   ` +
        `ratio marked / native ${(median(times.marked) / median(times.native)).toFixed(2)}`,
    )
  }
} finally {
  await app?.stop()
  await vite.close()
  display.stop()
}
