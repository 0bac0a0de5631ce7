// Start-up benchmark: time from process start to the packed page's first painted frame, for the
// shell and for the web engine's own MiniBrowser showing the same files, and their ratio.
//
//   node bench/startup/run.mjs [--build-dir build] [--runs 10]
//
// The page's beacon script (bench-beacon.js) posts to a local HTTP server two animation frames
// after the application's entry module ran. Runs are interleaved; each has a fresh home folder.
// The first run of each program is reported on its own (caches of the machine are not dropped).
import { readFileSync } from "node:fs"
import { resolve } from "node:path"
import { parseArgs } from "node:util"
import { startBeaconServer } from "./beacon-server.mjs"
import { ensureDisplay } from "../common/display.mjs"
import { launch } from "./launch.mjs"
import { median } from "../common/stats.mjs"

const repoRoot = resolve(import.meta.dirname, "../..")
const { values } = parseArgs({
  options: {
    "build-dir": { type: "string", default: process.env.LARKSPAN_BUILD_DIR ?? "build" },
    runs: { type: "string", default: "10" },
  },
})
const buildDir = resolve(repoRoot, values["build-dir"])
const runs = Number(values.runs)
const benchDist = resolve(buildDir, "bench/startup/dist")
const miniBrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"

// The shell's page cannot be given a URL fragment, so it uses the port baked into the beacon.
const port = Number(/kDefaultPort = (\d+)/.exec(readFileSync(resolve(benchDist, "bench-beacon.js"), "utf8"))[1])
const pageUrl = `file://${benchDist}/index.html#port=${port}`

const programs = {
  larkspan: { command: resolve(buildDir, "bin/larkspan-bench-startup"), args: [] },
  // File URLs have an opaque origin: without file access the page's module scripts are refused.
  MiniBrowser: { command: miniBrowser, args: ["--allow-file-access-from-file-urls=true", pageUrl] },
}

const display = await ensureDisplay()
const beacon = await startBeaconServer(port)
const samples = { larkspan: [], MiniBrowser: [] }
const first = {}
try {
  for (const name of Object.keys(programs)) first[name] = await measure(name)
  for (let i = 0; i < runs; i++) {
    const order = i % 2 === 0 ? ["larkspan", "MiniBrowser"] : ["MiniBrowser", "larkspan"]
    for (const name of order) samples[name].push(await measure(name))
  }
} finally {
  beacon.close()
  display.stop()
}
report()

async function measure(name) {
  const { command, args } = programs[name]
  const painted = beacon.next("/painted")
  const app = launch(command, args, display.env)
  try {
    const paint = await Promise.race([painted, app.failed])
    if (!paint.rendered) throw new Error(`${name}: the page painted without the application's content`)
    return { total: paint.receivedAt - app.startedAt, page: paint.painted }
  } catch (error) {
    throw new Error(`${name}: ${error.message}\n--- output ---\n${app.output()}`)
  } finally {
    await app.stop()
  }
}


function report() {
  const ms = (value) => `${value.toFixed(0).padStart(6)} ms`
  console.log(`start-up to first paint, ${runs} interleaved runs each after one first run (Xvfb)`)
  console.log(`${"".padEnd(12)}${"first".padStart(9)}${"median".padStart(10)}${"min".padStart(10)}${"max".padStart(10)}  page part (median)`)
  const medians = {}
  for (const [name, list] of Object.entries(samples)) {
    const totals = list.map((s) => s.total)
    medians[name] = median(totals)
    console.log(
      `${name.padEnd(12)}${ms(first[name].total)}${ms(medians[name]).padStart(10)}${ms(Math.min(...totals)).padStart(10)}` +
        `${ms(Math.max(...totals)).padStart(10)}  ${ms(median(list.map((s) => s.page)))}`,
    )
  }
  console.log(`ratio larkspan / MiniBrowser (medians): ${(medians.larkspan / medians.MiniBrowser).toFixed(2)}`)
  console.log("page part: from the page's navigation start to the beacon's frame (performance.now())")
}
