// Start-up to the home page: time from process start to the home page listing the stand-in's
// projects, beside the time to the shell's answer to `await_initialization`, both from the same
// launch; and the gap between the two, which is the front end's own work (its global contexts,
// the server's bootstrap reads, the home page's code and its first frame).
//
//   node bench/home-ready/run.mjs [--build-dir build] [--runs 10]
//
// Uses the start-up benchmark's build (larkspan-bench-startup), whose page reports the answer
// (ready-beacon.js) and, two animation frames after the home page first lists a project, the
// home (bench-beacon.js). The stand-in server is started once, without a password, with three
// projects; every run gets FERNCAST_PORT pointing at it.
import { mkdtempSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join, resolve } from "node:path"
import { benchOptions } from "../common/args.mjs"
import { ensureDisplay } from "../common/display.mjs"
import { freePort } from "../common/free-port.mjs"
import { median } from "../common/stats.mjs"
import { beaconPortOf, beaconScript, startBeaconServer } from "../startup/beacon-server.mjs"
import { launch } from "../startup/launch.mjs"
import { startStandin } from "../startup-ready/standin.mjs"

const PROJECTS = 3
/** The figure the front end aims at: the home page on screen this long after the answer. */
const TARGET_MS = 250

const values = benchOptions({
  runs: { type: "string", default: "10" },
})
const buildDir = values.buildDir
const runs = Number(values.runs)
const benchDist = resolve(buildDir, "bench/startup/dist")
const beaconPort = beaconPortOf(benchDist)
if (!beaconScript(benchDist, "bench-beacon.js").includes("/home"))
  throw new Error("the start-up benchmark's page has no home beacon: rebuild larkspan-bench-startup")

const serverPort = await freePort()
const standin = await startStandin(resolve(buildDir, "bin/larkspan-cli"), serverPort)
const projectsRoot = mkdtempSync(join(tmpdir(), "larkspan-bench-projects-"))
const display = await ensureDisplay()
const beacon = await startBeaconServer(beaconPort)
const samples = []
let first
try {
  await addProjects()
  first = await measure()
  for (let i = 0; i < runs; i++) samples.push(await measure())
} finally {
  beacon.close()
  display.stop()
  standin.stop()
  rmSync(projectsRoot, { recursive: true, force: true })
}
report()

/** The stand-in makes a project of every directory it is asked about. */
async function addProjects() {
  for (let i = 0; i < PROJECTS; i++) {
    const directory = mkdtempSync(join(projectsRoot, `project-${i}-`))
    const response = await fetch(`http://127.0.0.1:${serverPort}/project/current`, {
      headers: { "x-ferncast-directory": directory },
    })
    if (!response.ok) throw new Error(`the stand-in did not make a project of ${directory}: ${response.status}`)
  }
}

async function measure() {
  const ready = beacon.next("/ready")
  const home = beacon.next("/home")
  const app = launch(resolve(buildDir, "bin/larkspan-bench-startup"), [], {
    ...display.env,
    FERNCAST_PORT: String(serverPort),
  })
  try {
    const [answer, listed] = await Promise.race([Promise.all([ready, home]), app.failed])
    if (!answer.ok) throw new Error(`await_initialization failed: ${answer.answer}`)
    if (!app.output().includes("using existing server")) throw new Error("the shell did not reuse the running server")
    if (listed.rows < PROJECTS) throw new Error(`the home page listed ${listed.rows} of ${PROJECTS} projects`)
    return { ready: answer.receivedAt - app.startedAt, home: listed.receivedAt - app.startedAt }
  } catch (error) {
    throw new Error(`${error.message}\n--- output ---\n${app.output()}`)
  } finally {
    await app.stop()
  }
}

function report() {
  const ms = (value) => `${value.toFixed(0).padStart(6)} ms`
  console.log(`start-up to the home page with ${PROJECTS} projects, ${runs} runs after one first run (Xvfb); all figures per launch`)
  console.log(`${"".padEnd(28)}${"first".padStart(9)}${"median".padStart(10)}${"min".padStart(10)}${"max".padStart(10)}`)
  const rows = [
    ["await_initialization", (s) => s.ready],
    ["home page listed", (s) => s.home],
    ["home after the answer", (s) => s.home - s.ready],
  ]
  for (const [label, pick] of rows) {
    const list = samples.map(pick)
    console.log(
      `${label.padEnd(28)}${ms(pick(first))}${ms(median(list)).padStart(10)}${ms(Math.min(...list)).padStart(10)}${ms(Math.max(...list)).padStart(10)}`,
    )
  }
  const gap = median(samples.map((s) => s.home - s.ready))
  console.log(`target: the home page within ${TARGET_MS} ms after the answer (median): ${gap <= TARGET_MS ? "met" : "missed"}`)
}
