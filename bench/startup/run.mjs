// Start-up benchmark: time from process start to the window's first frame and to the first painted
// text, for the shipped `larkspan` and two yardsticks showing the same built page (a copy of dist/
// with relative asset paths): a minimal WebKitGTK host (minimal_host.c, about twenty lines) and
// WebKitGTK's MiniBrowser. Nothing is added to the measured programs: the driver watches a private
// Xvfb's frame buffer.
//
//   node bench/startup/run.mjs [--build-dir build] [--runs 10] [--baseline BIN_DIR]
//
// `--baseline` adds another build's `larkspan` (the directory holding it, with its stand-in beside
// it) as "larkspan baseline", interleaved with the others: a change's before and after in one run.
//
// "First frame": the first change of the 800×600 window's centre after the window appeared empty.
// "First text": at least 16 distinct colours in the window's page area (anti-aliased glyphs; below
// MiniBrowser's toolbar). Both count only once they hold for 50 ms. The screen is sampled about every millisecond. Outside the shell the
// front end has no platform and paints its background only, so the yardsticks have no first text.
// Runs are interleaved; each has a fresh home folder. The first run of each program is reported
// on its own (caches of the machine are not dropped).
import { resolve } from "node:path"
import { benchOptions, repoRoot } from "../common/args.mjs"
import { pageCopy } from "../common/page-copy.mjs"
import { startScreen } from "../common/screen.mjs"
import { median } from "../common/stats.mjs"
import { launch } from "./launch.mjs"

const values = benchOptions({
  runs: { type: "string", default: "10" },
  baseline: { type: "string" },
})
const buildDir = values.buildDir
const runs = Number(values.runs)
const miniBrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
const windowArea = { left: 0, top: 0, right: 800, bottom: 600 }
const kTextColours = 16
const kTimeoutMs = 30_000
const kSettleMs = 1000
const kNoTextMs = 15_000
const kSteadyMs = 50

const sleep = (ms) => new Promise((r) => setTimeout(r, ms))
const page = pageCopy(repoRoot)
const programs = {
  larkspan: { command: resolve(buildDir, "bin/larkspan"), args: [], pageTop: 0 },
  "minimal host": { command: resolve(buildDir, "bin/larkspan-bench-minimal-host"), args: [page.url], pageTop: 0 },
  // File URLs have an opaque origin: without file access the page's module scripts are refused.
  // The page starts below MiniBrowser's toolbar.
  MiniBrowser: { command: miniBrowser, args: ["--allow-file-access-from-file-urls=true", page.url], pageTop: 48 },
  ...(values.baseline ? { "larkspan baseline": { command: resolve(values.baseline, "larkspan"), args: [], pageTop: 0 } } : {}),
}
const names = Object.keys(programs)

const screen = await startScreen()
const samples = Object.fromEntries(names.map((name) => [name, []]))
const first = {}
try {
  for (const name of names) first[name] = await measure(name)
  for (let i = 0; i < runs; i++) {
    const order = names.map((_, k) => names[(k + i) % names.length])
    for (const name of order) samples[name].push(await measure(name))
  }
} finally {
  screen.stop()
  page.dispose()
}
report()

async function measure(name) {
  while (screen.distinctColours(windowArea) > 1) await sleep(20)
  const { command, args, pageTop } = programs[name]
  const textArea = { ...windowArea, top: pageTop }
  const app = launch(command, args, screen.env)
  let exited = null
  app.failed.catch((error) => (exited = error))
  try {
    const centre = []
    let shown = 0
    let text = null
    let textSeen = null
    for (;;) {
      const now = performance.now() - app.startedAt
      if (exited) throw exited
      if (now > kTimeoutMs) throw new Error(`nothing shown within ${kTimeoutMs / 1000} s`)
      centre.push([now, screen.pixel(400, 300)])
      if (!shown && centre.at(-1)[1] !== 0) shown = now
      // Text counts once it stays: a window being mapped can show a frame of leftover pixels.
      if (shown && text === null) {
        if (screen.distinctColours(textArea, kTextColours) < kTextColours) textSeen = null
        else if (textSeen === null) textSeen = now
        else if (now - textSeen >= kSteadyMs) text = textSeen
      }
      // Watched on until the page has settled: a while after its text, or long after the window showed.
      if (shown && (text !== null ? now - text > kSettleMs : now - shown > kNoTextMs)) break
      await sleep(1)
    }
    // The page's first frame: the first change of the window's centre after the window appeared
    // (the toolkit's or the engine's empty background); the appearance itself if the page's
    // background is the same colour.
    const start = centre.findIndex(([, colour]) => colour !== 0)
    const steady = (i) => {
      for (let k = i; k < centre.length && centre[k][0] - centre[i][0] < kSteadyMs; k++)
        if (centre[k][1] !== centre[i][1]) return false
      return true
    }
    let frame = centre[start][0]
    for (let i = start; i < centre.length; i++)
      if (centre[i][1] !== centre[start][1] && steady(i)) {
        frame = centre[i][0]
        break
      }
    return { frame, text }
  } catch (error) {
    throw new Error(`${name}: ${error.message}\n--- output ---\n${app.output()}`)
  } finally {
    await app.stop()
  }
}

function report() {
  const ms = (value) => (value === null || Number.isNaN(value) ? "—" : `${value.toFixed(0)} ms`).padStart(9)
  console.log(`start-up from process start, ${runs} interleaved runs each after one first run (Xvfb)`)
  console.log(`${"".padEnd(18)}${"".padEnd(12)}${"first".padStart(9)}${"median".padStart(9)}${"min".padStart(9)}${"max".padStart(9)}`)
  const medians = {}
  for (const [name, list] of Object.entries(samples)) {
    medians[name] = {}
    for (const [key, title] of [
      ["frame", "first frame"],
      ["text", "first text"],
    ]) {
      const values = list.map((s) => s[key]).filter((v) => v !== null)
      medians[name][key] = values.length === list.length ? median(values) : null
      const some = values.length > 0
      console.log(
        `${name.padEnd(18)}${title.padEnd(12)}${ms(first[name][key])}${ms(medians[name][key])}` +
          `${ms(some ? Math.min(...values) : null)}${ms(some ? Math.max(...values) : null)}` +
          `${some && values.length < list.length ? `  (text in ${values.length} of ${list.length} runs)` : ""}`,
      )
    }
  }
  for (const other of ["minimal host", "MiniBrowser", "larkspan baseline"].filter((name) => medians[name])) {
    const frame = (medians.larkspan.frame / medians[other].frame).toFixed(2)
    const text = medians[other].text ? (medians.larkspan.text / medians[other].text).toFixed(2) : "—"
    const textToFrame = medians.larkspan.text ? (medians.larkspan.text / medians[other].frame).toFixed(2) : "—"
    console.log(
      `ratio larkspan / ${other} (medians): first frame ${frame}, first text ${text}, ` +
        `larkspan's first text / ${other}'s first frame ${textToFrame}`,
    )
  }
}
