// Health polling overhead: CPU the shell process spends per second while a server it started is
// coming up (the stand-in answers 503 to /global/health for its first 10 s, the shell polls every
// 100 ms), against the same process idle once start-up has settled.
//
//   node bench/health-poll/run.mjs [--build-dir build] [--runs 3]
//
// Measures the shipped `larkspan` binary. Each window is 5 s of /proc/<pid>/stat (utime + stime
// of the shell process only: not the web engine's helpers, the reaper or the server). The waiting
// window opens 2 s after the shell spawned the server, so the window and page are already up.
import { resolve } from "node:path"
import { parseArgs } from "node:util"
import { ensureDisplay } from "../common/display.mjs"
import { freePort } from "../common/free-port.mjs"
import { launch } from "../startup/launch.mjs"
import { cpuMilliseconds, tickMilliseconds } from "./cpu.mjs"

const kFailSeconds = 10
const kWindowMs = 5000
const kSettleMs = 2000

const repoRoot = resolve(import.meta.dirname, "../..")
const { values } = parseArgs({
  options: {
    "build-dir": { type: "string", default: process.env.LARKSPAN_BUILD_DIR ?? "build" },
    runs: { type: "string", default: "3" },
  },
})
const buildDir = resolve(repoRoot, values["build-dir"])
const runs = Number(values.runs)

const display = await ensureDisplay()
const samples = []
try {
  for (let i = 0; i < runs; i++) samples.push(await measure())
} finally {
  display.stop()
}
report()

async function measure() {
  const app = launch(resolve(buildDir, "bin/larkspan"), [], {
    ...display.env,
    FERNCAST_PORT: String(await freePort()),
    LARKSPAN_STANDIN_HEALTH_FAIL_SECONDS: String(kFailSeconds),
  })
  const pid = app.pid
  try {
    await outputLine(app, "Spawning new local server")
    await sleep(kSettleMs)
    const waiting = await cpuPerSecond(pid)
    if (app.output().includes("CLI health check OK")) throw new Error("the server was ready before the window closed")
    await outputLine(app, "CLI health check OK")
    await sleep(kSettleMs)
    const idle = await cpuPerSecond(pid)
    return { waiting, idle }
  } catch (error) {
    throw new Error(`${error.message}\n--- output ---\n${app.output()}`)
  } finally {
    await app.stop()
  }
}

async function cpuPerSecond(pid) {
  const before = cpuMilliseconds(pid)
  const startedAt = performance.now()
  await sleep(kWindowMs)
  const spent = cpuMilliseconds(pid) - before
  return spent / ((performance.now() - startedAt) / 1000)
}

async function outputLine(app, text) {
  const deadline = Date.now() + 30_000
  while (!app.output().includes(text)) {
    if (Date.now() > deadline) throw new Error(`no "${text}" within 30 s`)
    await Promise.race([sleep(20), app.failed])
  }
}

function sleep(ms) {
  return new Promise((resolveSleep) => setTimeout(resolveSleep, ms))
}

function median(list) {
  const sorted = [...list].sort((a, b) => a - b)
  const middle = sorted.length >> 1
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}

function report() {
  const rate = (value) => `${value.toFixed(1).padStart(6)} ms/s`
  const row = (label, list) =>
    console.log(`${label.padEnd(28)}${rate(median(list))}   runs: ${list.map((v) => v.toFixed(1)).join(", ")}`)
  console.log(`shell CPU time per second, ${kWindowMs / 1000} s windows, median of ${runs} runs (clock tick ${tickMilliseconds} ms)`)
  row("waiting (health 503)", samples.map((s) => s.waiting))
  row("idle after start-up", samples.map((s) => s.idle))
  const extra = samples.map((s) => s.waiting - s.idle)
  row("polling overhead", extra)
  console.log(`per health check (10 per second): ${(median(extra) / 10).toFixed(2)} ms`)
}
