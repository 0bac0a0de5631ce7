// Health polling overhead: CPU the shell process spends per second while a server it started is
// coming up (the stand-in answers 503 to /global/health for its first 10 s, the shell polls every
// 100 ms), against the same process idle once start-up has settled.
//
//   node bench/health-poll/run.mjs [--build-dir build] [--runs 3]
//
// Measures the shipped `larkspan` binary. Each window is 5 s of /proc/<pid>/stat (utime + stime
// of the shell process only: not the web engine's helpers, the reaper or the server). The waiting
// window opens 2 s after the shell spawned the server, so the window and page are already up.
// The process figure is split by thread: the main thread (GTK, showing the page's frames), the
// shell's own worker threads (named like the process; the health checks run there) and the web
// engine's threads in this process (IPC queues, the software renderer and so on).
import { resolve } from "node:path"
import { benchOptions } from "../common/args.mjs"
import { ensureDisplay } from "../common/display.mjs"
import { freePort } from "../common/free-port.mjs"
import { launch } from "../startup/launch.mjs"
import { processMilliseconds, threadMilliseconds, tickMilliseconds } from "./cpu.mjs"
import { median } from "../common/stats.mjs"

const kFailSeconds = 10
const kWindowMs = 5000
const kSettleMs = 2000

const values = benchOptions({
  runs: { type: "string", default: "3" },
})
const buildDir = values.buildDir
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
  const before = { total: processMilliseconds(pid), threads: threadMilliseconds(pid) }
  const startedAt = performance.now()
  await sleep(kWindowMs)
  const threads = threadMilliseconds(pid)
  const seconds = (performance.now() - startedAt) / 1000
  const rates = { total: (processMilliseconds(pid) - before.total) / seconds, main: 0, workers: 0, engine: 0 }
  const shellName = threads.get(pid).name
  for (const [tid, { name, ms }] of threads) {
    const rate = (ms - (before.threads.get(tid)?.ms ?? 0)) / seconds
    rates[tid === pid ? "main" : name === shellName ? "workers" : "engine"] += rate
  }
  return rates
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


function report() {
  const columns = [
    ["total", "process"],
    ["main", "main thread"],
    ["workers", "shell workers"],
    ["engine", "engine threads"],
  ]
  const rate = (value) => `${value.toFixed(1)} ms/s`
  console.log(`shell CPU time per second, ${kWindowMs / 1000} s windows, median of ${runs} runs`)
  console.log(`${"".padEnd(22)}${columns.map(([, label]) => label.padStart(16)).join("")}`)
  const row = (label, pick) =>
    console.log(`${label.padEnd(22)}${columns.map(([key]) => rate(median(samples.map((s) => pick(s, key)))).padStart(16)).join("")}`)
  row("waiting (health 503)", (s, key) => s.waiting[key])
  row("idle after start-up", (s, key) => s.idle[key])
  row("waiting minus idle", (s, key) => s.waiting[key] - s.idle[key])
  const perCheck = median(samples.map((s) => s.waiting.workers - s.idle.workers)) / 10
  console.log(`shell workers per health check (10 per second): ${perCheck.toFixed(2)} ms`)
  console.log(`process per run, waiting / idle: ${samples.map((s) => `${rate(s.waiting.total)} / ${rate(s.idle.total)}`).join(", ")}`)
  console.log(`process: utime + stime (clock tick ${tickMilliseconds} ms); threads: schedstat of live threads`)
}
