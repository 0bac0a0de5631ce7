// IPC benchmark: round trip of an immediate command and throughput of a callback channel,
// timed inside the page (performance.now()), so the WebDriver link that starts each loop is not
// part of the figures.
//
//   node bench/ipc/run.mjs [--build-dir build] [--calls 10000]
//
// Runs the shell built with the "bench" plug-in (bench/ipc/main.cpp) through the end-to-end
// harness, which starts it under WebKitWebDriver in a private home.
import { resolve } from "node:path"
import { parseArgs } from "node:util"
import { createServer } from "vite"
import { ensureDisplay } from "../common/display.mjs"
import { roundTripScript, streamScript } from "./page-scripts.mjs"

const repoRoot = resolve(import.meta.dirname, "../..")
const { values } = parseArgs({
  options: {
    "build-dir": { type: "string", default: process.env.LARKSPAN_BUILD_DIR ?? "build" },
    calls: { type: "string", default: "10000" },
  },
})
const buildDir = resolve(repoRoot, values["build-dir"])
const calls = Number(values.calls)
const kSlice = 2500
// Channel runs: [messages, bytes per message].
const streams = [
  [10_000, 16],
  [10_000, 1024],
  [1_000, 64 * 1024],
  [100, 1024 * 1024],
]

process.env.LARKSPAN_BIN_DIR = resolve(buildDir, "bench/ipc/bin")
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
  app = await harness.launchApp()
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
}

function formatSize(bytes) {
  if (bytes >= 1024 * 1024) return `${bytes / (1024 * 1024)} MiB`
  if (bytes >= 1024) return `${bytes / 1024} KiB`
  return `${bytes} B`
}
