// What a waiting permission costs while nobody touches the window: the CPU time of the web
// process (and of the application's own process, which shows the frames) over 10 s while a
// permission waits in the dock with its turning warning frame, against the same screen with the
// frame's animation stopped, and against the session idle once the answer ended the turn. Three
// rounds, interleaved, so that the machine's changing load falls on every state alike. Target:
// the turning frame adds at most 10 % of one core. Run:
//   LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/permission-idle/vitest.config.ts
import { mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync } from "node:fs"
import { loadavg, tmpdir } from "node:os"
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
    const turning: Sample[] = []
    const stopped: Sample[] = []
    const answered: Sample[] = []
    let animation = ""
    for (let round = 0; round < ROUNDS; round++) {
      // Each round is a turn of its own, which ends once the permission is answered.
      await startPrompt(app, server, id, "quick permission")
      await waitOnPage(app, `return !!document.querySelector(args[0])`, 30_000, WRAPPER)
      animation ||= await app.session.execute<string>(`return getComputedStyle(document.querySelector(args[0]), "::before").animationName`, WRAPPER)
      await app.session.execute("document.activeElement?.blur()")
      await settle()
      turning.push(await measure(app))
      // The same screen with the frame's animation stopped, everywhere it may run.
      await app.session.execute(
        `const style = document.createElement("style")
        style.id = "bench-still"
        style.textContent = "[data-component=tool-part-wrapper], [data-component=tool-part-wrapper] *, [data-component=tool-part-wrapper]::before, [data-component=tool-part-wrapper]::after { animation: none !important }"
        document.head.append(style)`,
      )
      await settle()
      stopped.push(await measure(app))
      await app.session.execute(`document.getElementById("bench-still").remove()`)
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
    const added = turning.map((sample, index) => sample.web - stopped[index]!.web)
    console.log(`the frame's animation: ${animation || "(none)"}; load average ${loadavg().map((v) => v.toFixed(1)).join(" ")} on the machine`)
    console.log(describe("permission waiting, frame turning", turning))
    console.log(describe("the same screen, frame still", stopped))
    console.log(describe("after the answer, no permission", answered))
    console.log(
      `the turning frame adds ${added.map((v) => v.toFixed(1)).join(", ")} % of a core to the web process (median ` +
        `${median(added).toFixed(1)}; target at most 10)`,
    )
  } finally {
    await app.stop()
    rmSync(directory, { recursive: true, force: true })
  }
})
