// Alt+Down through the sidebar's sessions in the real application: four sessions of 200 messages
// (100 turns) each, stepped in a cycle. Measured from the key's event to the frame that shows the
// next session's last turn, in milliseconds and in frames. Target: the neighbours are
// prefetched, so the next frame shows it. Run:
//   LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/session-switch/vitest.config.ts alt-down
import { existsSync, mkdirSync, mkdtempSync, realpathSync, rmSync } from "node:fs"
import { loadavg, tmpdir } from "node:os"
import { join } from "node:path"
import { it } from "vitest"
import { codeLoadState, freePort, larkspanBinary, launchApp, type RunningApp, screenshot, waitOnPage } from "../../tests/e2e/harness"

const SESSIONS = 4
const TURNS = 100
const STEPS = Number(process.env.LARKSPAN_ALT_DOWN_STEPS ?? 24)
const SIDEBAR = "[data-component=sidebar-nav-desktop]"

const quantile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!
}

/** Records when the page last applied a server event. */
async function watchEvents(app: RunningApp) {
  await waitOnPage(app, "return !!window.__LARKSPAN_EVENTS__", 30_000)
  await app.session.execute(
    `window.__lastEvent = performance.now()
    window.__lastEvents = []
    window.__LARKSPAN_EVENTS__.listen((name) => {
      window.__lastEvent = performance.now()
      window.__lastEvents = [...window.__lastEvents.slice(-9), name]
    })`,
  )
}

/** Waits until the page has applied no event for a second and a half. */
async function eventsSettled(app: RunningApp) {
  await waitOnPage(app, "return performance.now() - window.__lastEvent > 1500", 180_000).catch(async (error) => {
    const last = await app.session.execute("return window.__lastEvents")
    throw new Error(`the page kept applying events: ${JSON.stringify(last)}`, { cause: error })
  })
}

it("Alt+Down between sessions of 200 messages", async () => {
  if (!existsSync(larkspanBinary)) return console.log(`the application is not built (${larkspanBinary}); skipped`)
  const root = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-bench-alt-down-")))
  const project = join(root, "project")
  mkdirSync(project)
  const app = await launchApp({ home: join(root, "home"), env: { FERNCAST_PORT: String(await freePort()), LARKSPAN_STANDIN_CHUNK_MS: "0", LARKSPAN_STANDIN_VCS_POLL_MS: "0" } })
  try {
    const { url, password } = await waitOnPage<{ url: string; password: string }>(
      app,
      `const main = document.querySelector("[data-component=app]")
      if (main?.dataset.connection !== "open") return null
      return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
      60_000,
    )
    const authorization = `Basic ${Buffer.from(`ferncast:${password}`).toString("base64")}`
    const call = async <T>(method: string, path: string, body?: unknown): Promise<T> => {
      const response = await fetch(url + path, {
        method,
        headers: { authorization, "content-type": "application/json", "x-ferncast-directory": project },
        body: body === undefined ? undefined : JSON.stringify(body),
      })
      if (!response.ok) throw new Error(`${method} ${path}: ${response.status}`)
      return (await response.json()) as T
    }
    await call("GET", "/project/current")
    await watchEvents(app)
    // Each turn is a prompt and the stand-in's answer: two messages.
    const lastMessage = new Map<string, string>()
    for (let index = 0; index < SESSIONS; index++) {
      const session = await call<{ id: string }>("POST", "/session", { title: `Long session ${index}` })
      for (let turn = 0; turn < TURNS; turn++)
        await call("POST", `/session/${session.id}/message`, { parts: [{ type: "text", text: `Turn ${turn} quick` }] })
      const messages = await call<Array<{ info: { id: string; role: string } }>>("GET", `/session/${session.id}/message`)
      if (messages.length !== 2 * TURNS) throw new Error(`session ${index} has ${messages.length} messages, not ${2 * TURNS}`)
      // A turn on the page carries its prompt's id.
      lastMessage.set(session.id, messages.filter((message) => message.info.role === "user").at(-1)!.info.id)
    }

    // The page applies the events of those 800 messages some time after the server sent them; the
    // measuring starts once it has caught up (until then even its own code loads wait behind them).
    await eventsSettled(app)

    // The project opened from the home page, as a person opens it: its sessions fill the sidebar.
    await app.session.command("POST", "/window/rect", { width: 1440, height: 900 })
    const link = `[data-slot=home-project][data-directory="${project}"]`
    await waitOnPage(app, "return !!document.querySelector(args[0])", 30_000, link)
    await app.session.execute("document.querySelector(args[0]).click()", link)
    const order = await waitOnPage<string[]>(
      app,
      `const ids = [...document.querySelectorAll(args[0])].map((row) => row.dataset.sessionId)
      return ids.length === args[1] && ids`,
      30_000,
      `${SIDEBAR} [data-session-id]`,
      SESSIONS,
    )
    await app.session.execute(`document.querySelector(args[0]).click()`, `${SIDEBAR} [data-session-id="${order[0]}"] a`)
    await waitOnPage(app, "return !!document.querySelector(`[data-message-id=\"${args[0]}\"]`)", 60_000, lastMessage.get(order[0]!)).catch(
      async (error) => {
        await screenshot(app, "bench-alt-down-first-session")
        const state = await app.session.execute(
          `const main = document.querySelector("[data-slot=app-shell-main]")
          // The pages' own marks: when their code was asked for and when it arrived.
          const marks = performance.getEntriesByType("mark").map((entry) => entry.name + "@" + Math.round(entry.startTime))
          return { turns: document.querySelectorAll("[data-message-id]").length, main: main?.innerHTML.slice(0, 300), marks }`,
        )
        console.log(`code load state: ${JSON.stringify(await codeLoadState(app))}`)
        throw new Error(`the first session's newest turn did not show: ${JSON.stringify(state)}`, { cause: error })
      },
    )
    // Time for the neighbours' prefetch, as a person reading the session would give it.
    await new Promise((resolve) => setTimeout(resolve, 1_500))

    const times: number[] = []
    const frames: number[] = []
    const turns: number[] = []
    // From the key's event to the step's navigation (the key's dispatch and the command).
    const handlers: number[] = []
    // Steps whose deferred work started before their frame.
    let early = 0
    for (let step = 0; step < STEPS; step++) {
      const next = order[(step + 1) % order.length]!
      await app.session.execute(
        `const [id, message] = args
        window.__altDown = undefined
        const shown = () => location.pathname.endsWith("/session/" + id) && !!document.querySelector('[data-message-id="' + message + '"]')
        const onKey = (event) => {
          if (event.key !== "ArrowDown" || !event.altKey) return
          window.removeEventListener("keydown", onKey, true)
          // The event's own time: the keybind's handler may have run before this listener.
          const start = event.timeStamp > 0 && event.timeStamp <= performance.now() ? event.timeStamp : performance.now()
          let count = 0
          performance.clearMarks()
          // The page's own marks: when the step asked for the route, and when the work it left for
          // after the frame began.
          const mark = (name) => {
            const entry = performance.getEntriesByName(name, "mark")[0]
            return entry ? entry.startTime - start : -1
          }
          const tick = () => {
            count++
            if (shown()) {
              const frame = performance.now() - start
              const turns = document.querySelectorAll("[data-message-id]").length
              window.__altDown = { ms: frame, frames: count, turns, navigate: mark("session-switch:navigate") }
              // The deferred work must start after this frame.
              setTimeout(() => setTimeout(() => (window.__altDown.deferred = mark("session-switch:deferred")), 50), 0)
            }
            else if (performance.now() - start > 10000) window.__altDown = { ms: -1, frames: count, deferred: -1 }
            else requestAnimationFrame(tick)
          }
          requestAnimationFrame(tick)
        }
        window.addEventListener("keydown", onKey, true)`,
        next,
        lastMessage.get(next),
      )
      await app.session.command("POST", "/actions", {
        actions: [
          {
            type: "key",
            id: "keyboard",
            actions: [
              { type: "keyDown", value: "\uE00A" },
              { type: "keyDown", value: "\uE015" },
              { type: "keyUp", value: "\uE015" },
              { type: "keyUp", value: "\uE00A" },
            ],
          },
        ],
      })
      await app.session.command("DELETE", "/actions")
      const result = await waitOnPage<{ ms: number; frames: number; turns: number; navigate: number; deferred: number }>(
        app,
        "return window.__altDown?.deferred !== undefined && window.__altDown",
        15_000,
      )
      if (result.ms < 0) throw new Error(`Alt+Down did not show session ${next} within 10 s`)
      times.push(result.ms)
      frames.push(result.frames)
      turns.push(result.turns)
      handlers.push(result.navigate)
      if (result.deferred >= 0 && result.deferred < result.ms) early++
      // A person reads a moment before the next step; the prefetch of the new neighbours runs meanwhile.
      await new Promise((resolve) => setTimeout(resolve, 500))
    }
    const nextFrame = frames.filter((count) => count <= 1).length
    console.log(
      `Alt+Down, ${SESSIONS} sessions of ${2 * TURNS} messages, ${times.length} steps: key event to the frame showing the next session's last turn: ` +
        `median ${quantile(times, 0.5).toFixed(1)} ms, p95 ${quantile(times, 0.95).toFixed(1)} ms, longest ${Math.max(...times).toFixed(1)} ms; ` +
        `shown in the next frame ${nextFrame} of ${frames.length} times, at most ${Math.max(...frames)} frames, ` +
        `with at most ${Math.max(...turns)} turns drawn in that frame; ` +
        `key event to the navigation median ${quantile(handlers, 0.5).toFixed(1)} ms (the rest is the route change's rendering, layout and paint); ` +
        `deferred work started before the frame ${early} times ` +
        `(target: prefetched, the next frame); load average ${loadavg()[0]!.toFixed(1)}`,
    )
  } finally {
    await app.stop()
    rmSync(root, { recursive: true, force: true })
  }
})
