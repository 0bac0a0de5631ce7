// Start-up against a server that already answers: time from process start to the shell's answer
// to `await_initialization`, beside the time to the page's first paint, both from the same launch.
//
//   node bench/startup-ready/run.mjs [--build-dir build] [--runs 10]
//
// Uses the start-up benchmark's build (larkspan-bench-startup), whose page carries two beacons:
// ready-beacon.js calls `await_initialization` before the entry module runs and posts when it
// answers; bench-beacon.js posts two animation frames after the entry ran. The stand-in server is
// started once, without a password, and every run gets FERNCAST_PORT pointing at it.
import { resolve } from "node:path"
import { benchOptions } from "../common/args.mjs"
import { ensureDisplay } from "../common/display.mjs"
import { freePort } from "../common/free-port.mjs"
import { beaconPortOf, beaconScript, startBeaconServer } from "../startup/beacon-server.mjs"
import { launch } from "../startup/launch.mjs"
import { startStandin } from "./standin.mjs"
import { median } from "../common/stats.mjs"

const values = benchOptions({
  runs: { type: "string", default: "10" },
})
const buildDir = values.buildDir
const runs = Number(values.runs)
const benchDist = resolve(buildDir, "bench/startup/dist")
const beaconPort = beaconPortOf(benchDist)
if (!beaconScript(benchDist, "ready-beacon.js").includes(`|| ${beaconPort}`))
  throw new Error("ready-beacon.js and bench-beacon.js disagree on the beacon port")

const serverPort = await freePort()
const standin = await startStandin(resolve(buildDir, "bin/larkspan-cli"), serverPort)
const display = await ensureDisplay()
const beacon = await startBeaconServer(beaconPort)
const samples = []
let first
try {
  first = await measure()
  for (let i = 0; i < runs; i++) samples.push(await measure())
} finally {
  beacon.close()
  display.stop()
  standin.stop()
}
report()

async function measure() {
  const ready = beacon.next("/ready")
  const painted = beacon.next("/painted")
  const app = launch(resolve(buildDir, "bin/larkspan-bench-startup"), [], {
    ...display.env,
    FERNCAST_PORT: String(serverPort),
  })
  try {
    const [answer, paint] = await Promise.race([Promise.all([ready, painted]), app.failed])
    if (!answer.ok) throw new Error(`await_initialization failed: ${answer.answer}`)
    if (!String(answer.answer?.url).endsWith(`:${serverPort}`)) throw new Error(`unexpected answer ${JSON.stringify(answer.answer)}`)
    if (!app.output().includes("using existing server")) throw new Error("the shell did not reuse the running server")
    if (!paint.rendered) throw new Error("the page painted without the application's content")
    return { ready: answer.receivedAt - app.startedAt, paint: paint.receivedAt - app.startedAt }
  } catch (error) {
    throw new Error(`${error.message}\n--- output ---\n${app.output()}`)
  } finally {
    await app.stop()
  }
}


function report() {
  const ms = (value) => `${value.toFixed(0).padStart(6)} ms`
  console.log(`start-up with a server already answering, ${runs} runs after one first run (Xvfb); both figures per launch`)
  console.log(`${"".padEnd(24)}${"first".padStart(9)}${"median".padStart(10)}${"min".padStart(10)}${"max".padStart(10)}`)
  const medians = {}
  for (const [key, label] of [["ready", "await_initialization"], ["paint", "first paint"]]) {
    const list = samples.map((s) => s[key])
    medians[key] = median(list)
    console.log(
      `${label.padEnd(24)}${ms(first[key])}${ms(medians[key]).padStart(10)}${ms(Math.min(...list)).padStart(10)}${ms(Math.max(...list)).padStart(10)}`,
    )
  }
  const gaps = samples.map((s) => s.ready - s.paint)
  const answerLater = gaps.filter((gap) => gap > 0).length
  const slower = medians.ready > medians.paint ? "await_initialization's answer" : "the first paint"
  console.log(`slower (medians): ${slower}; answer minus paint, median ${median(gaps).toFixed(0)} ms`)
  console.log(`answer after the paint in ${answerLater} of ${runs} runs`)
}
