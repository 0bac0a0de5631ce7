// Idle memory of a whole launch: the proportional set size (PSS, from /proc/<pid>/smaps_rollup)
// of every process the launch started, summed and per process, 10 s after the page is shown.
// The shipped `larkspan` beside Chromium in app mode and WebKitGTK's MiniBrowser showing the same
// built page (a copy of dist/ with relative asset paths), interleaved, median of five; RSS beside.
//
//   node bench/memory/run.mjs [--build-dir build] [--runs 5] [--settle 10] [--wait 0]
//                             [--only larkspan,Chromium,MiniBrowser] [--env NAME=VALUE for larkspan]
//                             [--baseline BIN_DIR]
//
// `--baseline` adds another build's `larkspan` (the directory holding it, with its stand-in and
// reaper beside it) as "larkspan baseline", interleaved with the others: a change's before and
// after in one run.
//
// Shared pages are split between the processes that map them, so another web engine running at
// the same time (another larkspan, a WebKit web process, a Chromium) lowers every figure: the
// benchmark refuses to start while one runs, and a sample taken while one ran is thrown away and
// taken again. `--wait N` waits up to N seconds for such processes to end instead of refusing;
// `--under-contention` measures anyway and says so (compare its private dirty memory, which other
// processes do not change).
// "PSS alone" divides each page only among the launch's own processes (bench/common/own-pss.mjs):
// what PSS would be with no other program sharing pages, an upper bound unaffected by contention.
// "Shown" means the program's window put more than a few colours on the private Xvfb screen.
import { spawn } from "node:child_process"
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { basename, join, resolve } from "node:path"
import { benchOptions, repoRoot } from "../common/args.mjs"
import { listProcesses, memoryOf, processesOf, signalAll } from "../common/processes.mjs"
import { ownPss } from "../common/own-pss.mjs"
import { pageCopy } from "../common/page-copy.mjs"
import { startScreen } from "../common/screen.mjs"
import { median } from "../common/stats.mjs"

const values = benchOptions({
  runs: { type: "string", default: "5" },
  settle: { type: "string", default: "10" },
  wait: { type: "string", default: "0" },
  "under-contention": { type: "boolean", default: false },
  only: { type: "string" },
  env: { type: "string", multiple: true, default: [] },
  baseline: { type: "string" },
})
const buildDir = values.buildDir
const runs = Number(values.runs)
const settleMs = Number(values.settle) * 1000
const waitMs = Number(values.wait) * 1000
const kShownColours = 16
const kShowTimeoutMs = 30_000
const miniBrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
const chromium = "/usr/bin/chromium"

const engine = /^(WebKit(Web|Network|GPU)Pro.*|MiniBrowser|chromium|chrome|headless_shell|larkspan|larkspan-bench.*)$/

/** Web engine processes that are not part of the launch being measured. */
function foreignEngines(own = new Set()) {
  return listProcesses().filter((p) => engine.test(p.name) && !own.has(p.pid) && p.pid !== process.pid)
}

let contended = 0
async function waitForQuiet(own) {
  if (values["under-contention"]) return
  const deadline = Date.now() + waitMs
  for (;;) {
    const others = foreignEngines(own)
    if (others.length === 0) return
    if (Date.now() >= deadline) {
      const list = others.map((p) => `${p.pid} ${p.name}`).join(", ")
      console.error(
        `refusing to measure: other web engine processes are running (${list}); they share library pages ` +
          "with the measured ones and would lower every figure. Run again when they have ended, or pass --wait SECONDS.",
      )
      process.exit(3)
    }
    await sleep(1000)
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms))

function freshHome() {
  const home = mkdtempSync(join(tmpdir(), "larkspan-memory-"))
  mkdirSync(join(home, "run"), { mode: 0o700 })
  return {
    home,
    env: {
      HOME: home,
      XDG_CONFIG_HOME: join(home, ".config"),
      XDG_DATA_HOME: join(home, ".local/share"),
      XDG_STATE_HOME: join(home, ".local/state"),
      XDG_CACHE_HOME: join(home, ".cache"),
      XDG_RUNTIME_DIR: join(home, "run"),
    },
  }
}

/** A short name for one process of a launch: the program, and Chromium's process type. */
function label(p) {
  // Chromium rewrites its command line into one string.
  const argv = p.argv.length === 1 ? p.argv[0].split(" ") : p.argv
  const program = basename(argv[0] ?? p.name)
  const type = argv.find((a) => a.startsWith("--type="))?.slice(7)
  const subType = argv.find((a) => a.startsWith("--utility-sub-type="))?.split(".").at(-1)
  if (type) return `${program} ${type}${subType ? ` ${subType}` : ""}`
  if (program.startsWith("larkspan") && argv[1]?.startsWith("--")) return `${program} ${argv[1]}`
  return program
}

const page = pageCopy(repoRoot)
const programs = {
  larkspan: () => ({
    command: resolve(buildDir, "bin/larkspan"),
    args: [],
    env: Object.fromEntries(values.env.map((pair) => [pair.slice(0, pair.indexOf("=")), pair.slice(pair.indexOf("=") + 1)])),
  }),
  Chromium: (home) => ({
    command: chromium,
    args: [
      `--app=${page.url}`,
      `--user-data-dir=${join(home, "chromium")}`,
      "--allow-file-access-from-files",
      "--no-first-run",
      "--no-default-browser-check",
      "--password-store=basic",
      ...(process.getuid?.() === 0 ? ["--no-sandbox"] : []),
    ],
  }),
  ...(values.baseline ? { "larkspan baseline": () => ({ command: resolve(values.baseline, "larkspan"), args: [] }) } : {}),
  // File URLs have an opaque origin: without file access the page's module scripts are refused.
  MiniBrowser: () => ({ command: miniBrowser, args: ["--allow-file-access-from-file-urls=true", page.url] }),
}
const names = values.only ? values.only.split(",") : Object.keys(programs)
for (const name of names) if (!programs[name]) throw new Error(`unknown program ${name}`)
for (const name of names.filter((n) => n.startsWith("larkspan")))
  if (!existsSync(programs[name]().command)) throw new Error(`no ${programs[name]().command}: build the application first`)

await waitForQuiet()
const screen = await startScreen()
const samples = Object.fromEntries(names.map((n) => [n, []]))
let retakes = 0
try {
  for (let run = 0; run < runs; run++) {
    const order = names.map((_, i) => names[(i + run) % names.length])
    for (const name of order) {
      for (;;) {
        const sample = await measure(name)
        if (sample) {
          samples[name].push(sample)
          break
        }
        retakes++
      }
    }
  }
} finally {
  screen.stop()
  page.dispose()
}
report()

async function measure(name) {
  await waitForQuiet()
  while (screen.distinctColours() > 2) await sleep(50)
  const { home, env } = freshHome()
  const { command, args, env: extraEnv = {} } = programs[name](home)
  let output = ""
  const child = spawn(command, args, {
    env: { ...process.env, ...screen.env, ...env, ...extraEnv },
    detached: true,
    stdio: ["ignore", "pipe", "pipe"],
  })
  child.stdout.on("data", (chunk) => (output = (output + chunk).slice(-4000)))
  child.stderr.on("data", (chunk) => (output = (output + chunk).slice(-4000)))
  const started = Date.now()
  try {
    while (screen.distinctColours() < kShownColours) {
      if (child.exitCode !== null) throw new Error(`${name} exited early (${child.exitCode})`)
      if (Date.now() - started > kShowTimeoutMs) throw new Error(`${name} showed nothing within ${kShowTimeoutMs / 1000} s`)
      await sleep(20)
    }
    await sleep(settleMs)
    const tree = processesOf(child.pid)
    const own = new Set(tree.map((p) => p.pid))
    if (foreignEngines(own).length > 0) {
      if (!values["under-contention"]) return null
      contended++
    }
    const processes = []
    const alone = ownPss(tree.map((p) => p.pid))
    for (const p of tree) {
      try {
        processes.push({ label: label(p), ...memoryOf(p.pid), alone: alone.get(p.pid) ?? Number.NaN })
      } catch {
        // ended meanwhile (a short-lived helper)
      }
    }
    // Taken again if another engine started while this one was measured.
    if (foreignEngines(own).length > 0 && !values["under-contention"]) return null
    return processes
  } catch (error) {
    throw new Error(`${error.message}\n--- output ---\n${output}`)
  } finally {
    await stop(child)
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 })
  }
}

async function stop(child) {
  // Everything the launch started, including a server in its own process group.
  let pids = processesOf(child.pid).map((p) => p.pid)
  signalAll(pids, "SIGTERM")
  const deadline = Date.now() + 5000
  while (Date.now() < deadline) {
    const alive = new Set(listProcesses().map((p) => p.pid))
    pids = pids.filter((pid) => alive.has(pid))
    if (pids.length === 0) return
    await sleep(50)
  }
  signalAll(pids, "SIGKILL")
  await sleep(200)
}

function report() {
  const mib = (kib) => (kib / 1024).toFixed(1)
  const range = (list) => `${mib(median(list)).padStart(7)} (${mib(Math.min(...list))}–${mib(Math.max(...list))})`
  console.log(
    `${values.env.length ? `[${values.env.join(" ")}] ` : ""}idle memory ${settleMs / 1000} s after the page is shown: median of ${runs} interleaved launches, MiB ` +
      "(min–max); PSS summed over every process a launch started, RSS beside",
  )
  if (contended)
    console.log(
      `UNDER CONTENTION: other web engine processes ran during ${contended} of the samples, so their PSS is too low; private dirty is not affected`,
    )
  if (retakes) console.log(`(${retakes} samples taken again because another web engine ran meanwhile)`)
  const totals = {}
  const aloneTotals = {}
  for (const name of names) {
    const list = samples[name]
    const pss = list.map((s) => s.reduce((sum, p) => sum + p.pss, 0))
    const rss = list.map((s) => s.reduce((sum, p) => sum + p.rss, 0))
    totals[name] = median(pss)
    const dirty = list.map((s) => s.reduce((sum, p) => sum + p.dirty, 0))
    const alone = list.map((s) => s.reduce((sum, p) => sum + p.alone, 0))
    aloneTotals[name] = median(alone)
    console.log(`${name.padEnd(34)} PSS ${range(pss)}   PSS alone ${range(alone)}   RSS ${range(rss)}   private dirty ${range(dirty)}`)
    const labels = [...new Set(list.flatMap((s) => s.map((p) => p.label)))]
    const rows = labels.map((l) => {
      const per = list.map((s) => s.filter((p) => p.label === l))
      return {
        l,
        count: median(per.map((ps) => ps.length)),
        pss: per.map((ps) => ps.reduce((sum, p) => sum + p.pss, 0)),
        rss: per.map((ps) => ps.reduce((sum, p) => sum + p.rss, 0)),
        dirty: per.map((ps) => ps.reduce((sum, p) => sum + p.dirty, 0)),
        alone: per.map((ps) => ps.reduce((sum, p) => sum + p.alone, 0)),
      }
    })
    rows.sort((a, b) => median(b.pss) - median(a.pss))
    for (const row of rows)
      console.log(
        `  ${`${row.l}${row.count > 1 ? ` ×${row.count}` : ""}`.padEnd(32)} PSS ${range(row.pss)}   PSS alone ${range(row.alone)}   RSS ${range(row.rss)}   private dirty ${range(row.dirty)}`,
      )
  }
  const dirtyTotals = Object.fromEntries(names.map((n) => [n, median(samples[n].map((s) => s.reduce((sum, p) => sum + p.dirty, 0)))]))
  if (totals.larkspan && totals.Chromium)
    console.log(`ratio larkspan / Chromium (private dirty medians): ${(dirtyTotals.larkspan / dirtyTotals.Chromium).toFixed(2)}`)
  if (totals.larkspan && totals.Chromium)
    console.log(`ratio larkspan / Chromium (PSS alone medians): ${(aloneTotals.larkspan / aloneTotals.Chromium).toFixed(2)}`)
  if (totals.larkspan && totals.Chromium)
    console.log(`ratio larkspan / Chromium (PSS medians): ${(totals.larkspan / totals.Chromium).toFixed(2)}`)
  const baseline = "larkspan baseline"
  if (totals.larkspan && totals[baseline])
    console.log(
      `ratio larkspan / baseline: private dirty ${(dirtyTotals.larkspan / dirtyTotals[baseline]).toFixed(3)}, ` +
        `PSS alone ${(aloneTotals.larkspan / aloneTotals[baseline]).toFixed(3)}, PSS ${(totals.larkspan / totals[baseline]).toFixed(3)}`,
    )
  if (totals.larkspan && totals.MiniBrowser)
    console.log(`ratio larkspan / MiniBrowser (PSS medians): ${(totals.larkspan / totals.MiniBrowser).toFixed(2)}`)
}
