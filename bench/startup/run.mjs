// Start-up benchmark: time from process start to the window's first frame and to the first painted
// text, for the shipped `larkspan` and two yardsticks showing the same built page (a copy of dist/
// with relative asset paths): a minimal WebKitGTK host (minimal_host.c, about twenty lines) and
// WebKitGTK's MiniBrowser. Nothing is added to the measured programs: the driver watches a private
// Xvfb's frame buffer.
//
//   node bench/startup/run.mjs [--build-dir build] [--runs 10]
//
// "First frame": the first pixel of the window's 800×600 area that is not the empty screen's black.
// "First text": at least 16 distinct colours in that area below its top 60 pixels (anti-aliased
// glyphs; MiniBrowser's toolbar is above that line). The screen is sampled about every millisecond.
// Runs are interleaved; each has a fresh home folder. The first run of each program is reported
// on its own (caches of the machine are not dropped).
import { resolve } from "node:path"
import { parseArgs } from "node:util"
import { pageCopy } from "../common/page-copy.mjs"
import { startScreen } from "../common/screen.mjs"
import { median } from "../common/stats.mjs"
import { launch } from "./launch.mjs"

const repoRoot = resolve(import.meta.dirname, "../..")
const { values } = parseArgs({
  options: {
    "build-dir": { type: "string", default: process.env.LARKSPAN_BUILD_DIR ?? "build" },
    runs: { type: "string", default: "10" },
  },
})
const buildDir = resolve(repoRoot, values["build-dir"])
const runs = Number(values.runs)
const miniBrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
const windowArea = { left: 0, top: 0, right: 800, bottom: 600 }
const textArea = { ...windowArea, top: 60 }
const kTextColours = 16
const kTimeoutMs = 30_000

const page = pageCopy(repoRoot)
const programs = {
  larkspan: { command: resolve(buildDir, "bin/larkspan"), args: [] },
  "minimal host": { command: resolve(buildDir, "bin/larkspan-bench-minimal-host"), args: [page.url] },
  // File URLs have an opaque origin: without file access the page's module scripts are refused.
  MiniBrowser: { command: miniBrowser, args: ["--allow-file-access-from-file-urls=true", page.url] },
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

const sleep = (ms) => new Promise((r) => setTimeout(r, ms))

async function measure(name) {
  while (screen.distinctColours(windowArea) > 1) await sleep(20)
  const { command, args } = programs[name]
  const app = launch(command, args, screen.env)
  let exited = null
  app.failed.catch((error) => (exited = error))
  try {
    let frame = 0
    for (;;) {
      const now = performance.now()
      if (exited) throw exited
      if (now - app.startedAt > kTimeoutMs) throw new Error(`no text within ${kTimeoutMs / 1000} s`)
      if (!frame && (screen.distinctColours(windowArea, 2) > 1 || screen.distinctColours(windowArea) === 1 && !isBlack()))
        frame = now - app.startedAt
      if (frame && screen.distinctColours(textArea, kTextColours) >= kTextColours) return { frame, text: now - app.startedAt }
      await sleep(1)
    }
  } catch (error) {
    throw new Error(`${name}: ${error.message}\n--- output ---\n${app.output()}`)
  } finally {
    await app.stop()
  }
}

function isBlack() {
  return screen.pixel(0, 0) === 0
}

function report() {
  const ms = (value) => `${value.toFixed(0).padStart(6)} ms`
  console.log(`start-up from process start, ${runs} interleaved runs each after one first run (Xvfb)`)
  console.log(`${"".padEnd(14)}${"".padEnd(12)}${"first".padStart(9)}${"median".padStart(10)}${"min".padStart(10)}${"max".padStart(10)}`)
  const medians = {}
  for (const [name, list] of Object.entries(samples)) {
    medians[name] = {}
    for (const [key, title] of [
      ["frame", "first frame"],
      ["text", "first text"],
    ]) {
      const values = list.map((s) => s[key])
      medians[name][key] = median(values)
      console.log(
        `${name.padEnd(14)}${title.padEnd(12)}${ms(first[name][key])}${ms(medians[name][key]).padStart(10)}` +
          `${ms(Math.min(...values)).padStart(10)}${ms(Math.max(...values)).padStart(10)}`,
      )
    }
  }
  for (const other of ["minimal host", "MiniBrowser"])
    console.log(
      `ratio larkspan / ${other} (medians): first text ${(medians.larkspan.text / medians[other].text).toFixed(2)}, ` +
        `first frame ${(medians.larkspan.frame / medians[other].frame).toFixed(2)}`,
    )
}
