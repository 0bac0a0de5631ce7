// IPC benchmark: round trip of an immediate command and throughput of a callback channel,
// timed inside the page (performance.now()) or by the shell's own clock on arrival of each call,
// so the WebDriver link that starts each loop is not part of the figures. The round trip is
// measured idle and while the event stream delivers 5,000 events/s to the page.
//
//   node bench/ipc/run.mjs [--build-dir build] [--calls 10000]
//
// Runs the shell built with the "bench" plug-in (bench/ipc/main.cpp) through the end-to-end
// harness, which starts it under WebKitWebDriver in a private home, against a stand-in server the
// benchmark starts itself (FERNCAST_PORT) so that it can publish the event load.
import { resolve } from "node:path"
import { benchOptions, repoRoot } from "../common/args.mjs"
import { createServer } from "vite"
import { ensureDisplay } from "../common/display.mjs"
import { countEventsScript, markScript, roundTripScript, streamScript } from "./page-scripts.mjs"
import { freePort } from "../common/free-port.mjs"
import { median } from "../common/stats.mjs"
import { startStandin } from "../startup-ready/standin.mjs"

const values = benchOptions({
  calls: { type: "string", default: "10000" },
})
const buildDir = values.buildDir
const calls = Number(values.calls)
const kSlice = 2500
const kLoadPerSecond = 5000
const kLoadBatch = 50
// Channel runs: [messages, bytes per message].
const streams = [
  [10_000, 16],
  [10_000, 1024],
  [1_000, 64 * 1024],
  [100, 1024 * 1024],
]

process.env.LARKSPAN_BIN_DIR = resolve(buildDir, "bench/ipc/bin")
const serverPort = await freePort()
const serverUrl = `http://127.0.0.1:${serverPort}`
const standin = await startStandin(resolve(buildDir, "bin/larkspan-cli"), serverPort, { LARKSPAN_STANDIN_BENCH: "1" })
const display = await ensureDisplay()
Object.assign(process.env, display.env)
// Vite loads the TypeScript harness; its server stays up while the harness runs (it imports
// modules lazily).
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
  app = await harness.launchApp({ env: { FERNCAST_PORT: String(serverPort) } })
  await harness.waitOnPage(app, `return document.querySelector("[data-component=app]")?.dataset.connection === "open"`)
  // In slices, to stay within the harness's script time-out.
  const times = []
  let backToBack = 0
  for (let done = 0; done < calls; done += kSlice) {
    const trip = await app.session.execute(roundTripScript, Math.min(kSlice, calls - done))
    times.push(...trip.times)
    backToBack += trip.backToBack
  }
  times.sort((a, b) => a - b)
  const at = (q) => times[Math.min(times.length - 1, Math.floor(times.length * q))].toFixed(3)
  console.log(`round trip of check_app_exists through core.invoke, ${calls} sequential calls`)
  console.log(`  back to back: mean ${(backToBack / calls).toFixed(3)} ms (${Math.round((calls * 1000) / backToBack)} calls/s)`)
  console.log(`  each timed:   median ${at(0.5)} ms   p99 ${at(0.99)} ms   (calls start on an idle shell)`)
  const idle = await markedTrips()
  const load = startLoad()
  await app.session.execute(countEventsScript)
  const loaded = await markedTrips()
  const delivered = await app.session.execute(countEventsScript)
  await load.stop()
  console.log(`round trip of plugin:bench|mark, ${calls} back-to-back calls timed by the shell's clock on arrival`)
  console.log(`  idle:   ${describe(idle)}`)
  console.log(
    `  loaded: ${describe(loaded)}   (the page applied ${Math.round(delivered).toLocaleString("en")} events/s ` +
      `while the stand-in published ${kLoadPerSecond.toLocaleString("en")}/s)`,
  )
  console.log("channel throughput (plugin:bench|stream, one call, time to the last message)")
  console.log(`${"messages".padStart(10)}${"size".padStart(10)}${"msg/s".padStart(12)}${"MB/s".padStart(10)}`)
  for (const [count, size] of streams) {
    const { milliseconds } = await app.session.execute(streamScript, count, size)
    const seconds = milliseconds / 1000
    console.log(
      `${String(count).padStart(10)}${formatSize(size).padStart(10)}${Math.round(count / seconds).toLocaleString("en").padStart(12)}` +
        `${((count * size) / seconds / 1e6).toFixed(1).padStart(10)}`,
    )
  }
} finally {
  await app?.stop()
  await vite.close()
  display.stop()
  standin.stop()
}

async function markedTrips() {
  const gaps = []
  for (let done = 0; done < calls; done += kSlice) gaps.push(...(await app.session.execute(markScript, Math.min(kSlice, calls - done))))
  return gaps.sort((a, b) => a - b)
}

function describe(sorted) {
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))].toFixed(3)
  return `median ${median(sorted).toFixed(3)} ms   p90 ${at(0.9)} ms   p99 ${at(0.99)} ms   max ${sorted.at(-1).toFixed(2)} ms`
}

// Publishes kLoadBatch events every (kLoadBatch / kLoadPerSecond) s from Node, on a fixed schedule.
function startLoad() {
  let running = true
  const period = (kLoadBatch / kLoadPerSecond) * 1000
  const done = (async () => {
    const start = performance.now()
    for (let k = 1; running; k++) {
      await fetch(`${serverUrl}/__standin/emit?count=${kLoadBatch}&bytes=200`, { method: "POST" })
      const wait = start + k * period - performance.now()
      if (wait > 0) await new Promise((r) => setTimeout(r, wait))
    }
  })()
  return {
    async stop() {
      running = false
      await done
    },
  }
}

function formatSize(bytes) {
  if (bytes >= 1024 * 1024) return `${bytes / (1024 * 1024)} MiB`
  if (bytes >= 1024) return `${bytes / 1024} KiB`
  return `${bytes} B`
}
