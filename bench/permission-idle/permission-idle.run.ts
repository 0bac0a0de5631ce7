// What a waiting permission costs while nobody touches the window: the CPU time of the web
// process (and of the application's own process, which shows the frames) over 10 s while a
// permission waits in the dock with its turning warning frame, against the same screen drawn with
// the frame's earlier form (the gradient repainted at every frame), with the frame still, with
// nothing on the page moving, and against the session idle once the answer ended the turn. Three
// rounds, the states interleaved within each, so that the machine's changing load falls on every
// state alike. The animations running while the permission waits are listed, to show what else
// keeps the screen busy. Target: the turning frame adds at most 10 % of one core. Run:
//   LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/permission-idle/vitest.config.ts
import { mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync } from "node:fs"
import { cpus, loadavg, tmpdir } from "node:os"
import { join } from "node:path"
import { it } from "vitest"
import { launchApp, type RunningApp, waitOnPage } from "../../tests/e2e/harness"
import { type PageServer, pageRequest, startPrompt } from "../../tests/e2e/page-server"

const SECONDS = 10
const ROUNDS = 3
/** Clock ticks a second of /proc/<pid>/stat's times (USER_HZ, 100 on Linux). */
const TICKS = 100
const WRAPPER = "[data-component=session-prompt-dock] [data-component=tool-part-wrapper][data-permission]"

/** User plus system CPU ticks of every process of this launch whose program name ends with `name`. */
function cpuTicks(app: RunningApp, name: string): number {
  let ticks = 0
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue
    try {
      const program = readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0")[0]!
      if (!program.endsWith(name) || !readFileSync(`/proc/${entry}/environ`, "utf8").includes(`HOME=${app.home}\0`)) continue
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8")
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ")
      ticks += Number(fields[11]) + Number(fields[12])
    } catch {
      // gone meanwhile
    }
  }
  return ticks
}

interface Sample {
  web: number
  shell: number
}

/** Per cent of one core over the interval, for the web process and the application's own process. */
async function measure(app: RunningApp): Promise<Sample> {
  const before = { web: cpuTicks(app, "WebKitWebProcess"), shell: cpuTicks(app, "/larkspan") }
  await new Promise((resolve) => setTimeout(resolve, SECONDS * 1000))
  const after = { web: cpuTicks(app, "WebKitWebProcess"), shell: cpuTicks(app, "/larkspan") }
  const percent = (ticks: number) => (ticks / TICKS / SECONDS) * 100
  return { web: percent(after.web - before.web), shell: percent(after.shell - before.shell) }
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!
const describe = (label: string, samples: Sample[]) =>
  `${label}: web process ${samples.map((s) => s.web.toFixed(1)).join(", ")} % of a core (median ` +
  `${median(samples.map((s) => s.web)).toFixed(1)}); application process median ${median(samples.map((s) => s.shell)).toFixed(1)} %`

/** The earlier form of the frame: the ring itself painted with the conic gradient, whose start angle an animation turns. */
const OLD_FORM = `[data-slot=tool-permission-frame-turn] { display: none !important }
[data-slot=tool-permission-frame] {
  background: conic-gradient(from var(--border-angle), transparent, var(--border-warning-selected) 300deg, var(--border-warning-base) 360deg);
  animation: bench-old-turn 2.5s linear infinite;
}
@keyframes bench-old-turn { to { --border-angle: 360deg } }`

const FRAME_STILL = "[data-slot^=tool-permission-frame], [data-slot^=tool-permission-frame] * { animation: none !important }"
const SPINNER_STILL = "[data-component=spinner] * { animation-play-state: paused !important }"

/** Each state of the waiting screen: the styles laid over the page for it (none for the application as it is). */
const STATES: Array<{ name: string; css: string }> = [
  { name: "frame turning", css: "" },
  { name: "earlier form turning", css: OLD_FORM },
  { name: "frame still", css: FRAME_STILL },
  { name: "frame turning, spinner still", css: SPINNER_STILL },
  { name: "frame still, spinner still", css: `${FRAME_STILL}\n${SPINNER_STILL}` },
  { name: "nothing moving", css: "*, *::before, *::after { animation-play-state: paused !important }" },
]

/** What is animating on the page now: each animation's name and the element it runs on. */
const RUNNING = `return document.getAnimations().map((animation) => {
  const target = animation.effect?.target
  const element = target?.closest?.("[data-slot], [data-component]")
  const where = element ? (element.dataset.slot ?? element.dataset.component) : target?.tagName ?? "?"
  return (animation.animationName ?? animation.constructor.name) + " on " + where
})`

it("a permission waiting with its turning frame", async () => {
  const app = await launchApp({ env: { LARKSPAN_STANDIN_CHUNK_MS: "1" } })
  const directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-permission-idle-")))
  try {
    const { url, password } = await waitOnPage<{ url: string; password: string }>(
      app,
      `const main = document.querySelector("[data-component=app]")
      if (main?.dataset.connection !== "open") return null
      return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
    )
    const server: PageServer = { url, password, directory }
    const id = (await pageRequest<{ id: string }>(app, server, "POST", "/session", {})).id
    await app.session.execute(
      `history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`,
      `/${Buffer.from(directory).toString("base64url")}/session/${id}`,
    )
    await waitOnPage(app, `return !!document.querySelector('[data-component=session-page][data-session="' + args[0] + '"]')`, 20_000, id)
    // Nothing else moves: no pointer over the window, the editor not focused (no caret blinking).
    const settle = () => new Promise((resolve) => setTimeout(resolve, 1500))
    const samples = new Map<string, Sample[]>(STATES.map((state) => [state.name, []]))
    const answered: Sample[] = []
    let running: string[] = []
    const loads: number[] = []
    for (let round = 0; round < ROUNDS; round++) {
      // Each round is a turn of its own, which ends once the permission is answered.
      await startPrompt(app, server, id, "quick permission")
      await waitOnPage(app, `return !!document.querySelector(args[0])`, 30_000, WRAPPER)
      await app.session.execute("document.activeElement?.blur()")
      if (round === 0) running = await app.session.execute<string[]>(RUNNING)
      for (const state of STATES) {
        await app.session.execute(
          `const style = document.createElement("style")
          style.id = "bench-state"
          style.textContent = args[0]
          document.head.append(style)`,
          state.css,
        )
        await settle()
        samples.get(state.name)!.push(await measure(app))
        await app.session.execute(`document.getElementById("bench-state").remove()`)
      }
      loads.push(loadavg()[0]!)
      const asked = (await pageRequest<Array<{ id: string; sessionID: string }>>(app, server, "GET", "/permission")).find(
        (item) => item.sessionID === id,
      )!
      await pageRequest(app, server, "POST", `/session/${id}/permissions/${asked.id}`, { response: "once" })
      await waitOnPage(app, `return !document.querySelector(args[0])`, 30_000, WRAPPER)
      await waitOnPage(
        app,
        `return (window.__LARKSPAN_SYNC__.directory(args[0]).session_status[args[1]]?.type ?? "idle") === "idle"`,
        30_000,
        directory,
        id,
      )
      await app.session.execute("document.activeElement?.blur()")
      await settle()
      answered.push(await measure(app))
    }
    const added = (name: string, base: string) =>
      samples.get(name)!.map((sample, index) => sample.web - samples.get(base)![index]!.web)
    const report = (label: string, values: number[]) =>
      `${label}: ${values.map((v) => v.toFixed(1)).join(", ")} % of a core (median ${median(values).toFixed(1)})`
    console.log(`load average (1 min) at each round's end: ${loads.map((v) => v.toFixed(1)).join(", ")} on ${cpus().length} cores`)
    console.log(`animating while the permission waits: ${running.join("; ") || "(nothing)"}`)
    for (const state of STATES) console.log(describe(state.name, samples.get(state.name)!))
    console.log(describe("after the answer, no permission", answered))
    console.log(report("the turning frame adds to the web process", added("frame turning", "frame still")) + "; target at most 10")
    console.log(report("the earlier form added", added("earlier form turning", "frame still")))
    console.log(report("the turning frame adds, with the spinner still", added("frame turning, spinner still", "frame still, spinner still")))
    console.log(report("the turn's spinner adds", added("frame still", "frame still, spinner still")))
  } finally {
    await app.stop()
    rmSync(directory, { recursive: true, force: true })
  }
})
