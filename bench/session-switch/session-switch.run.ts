// Switching between two loaded sessions of 50 turns each in the real application: the time from
// the navigation to the frame after the new session's newest turn is on the page (median and p95
// of alternating switches), and to the frame with all of its turns drawn. Target: median at most
// 150 ms, p95 at most 300 ms. Run:
//   LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/session-switch/vitest.config.ts
import { mkdtempSync, realpathSync, rmSync } from "node:fs"
import { loadavg, tmpdir } from "node:os"
import { join } from "node:path"
import { it } from "vitest"
import { launchApp, waitOnPage } from "../../tests/e2e/harness"

const TURNS = 50
const SWITCHES = Number(process.env.LARKSPAN_SWITCHES ?? 40)

const quantile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!
}

it("switching between two sessions of 50 turns", async () => {
  const app = await launchApp({ env: { LARKSPAN_STANDIN_CHUNK_MS: "0" } })
  const directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-session-switch-")))
  try {
    const { url, password } = await waitOnPage<{ url: string; password: string }>(
      app,
      `const main = document.querySelector("[data-component=app]")
      if (main?.dataset.connection !== "open") return null
      return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
    )
    await app.session.execute(
      "window.__lastEvent = performance.now(); window.__LARKSPAN_EVENTS__.listen(() => { window.__lastEvent = performance.now() })",
    )
    // Both sessions are made and filled over loopback with the application's credentials (one
    // driver script could not hold the 100 requests on a busy machine).
    const authorization = `Basic ${Buffer.from(`ferncast:${password}`).toString("base64")}`
    const call = async <T>(method: string, path: string, body?: unknown): Promise<T> => {
      const response = await fetch(url + path, {
        method,
        headers: { authorization, "content-type": "application/json", "x-ferncast-directory": directory },
        body: body === undefined ? undefined : JSON.stringify(body),
      })
      if (!response.ok) throw new Error(`${method} ${path}: ${response.status}`)
      return (await response.json()) as T
    }
    const sessions: string[] = []
    for (let index = 0; index < 2; index++) {
      const session = await call<{ id: string }>("POST", "/session", {})
      for (let turn = 0; turn < TURNS; turn++)
        await call("POST", `/session/${session.id}/message`, { parts: [{ type: "text", text: `Turn ${turn} quick` }] })
      sessions.push(session.id)
    }
    const segment = Buffer.from(directory).toString("base64url")
    // The page applies the events of those turns some time after the server sent them.
    await waitOnPage(app, "return performance.now() - window.__lastEvent > 1500", 180_000)

    // Each session is opened once and shown in full, so that both are loaded before measuring.
    const open = (id: string) =>
      app.session.execute(`history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`, `/${segment}/session/${id}`)
    const lastTurns: string[] = []
    for (const id of sessions) {
      await open(id)
      lastTurns.push(
        await waitOnPage<string>(
          app,
          `const turns = document.querySelectorAll("[data-message-id]")
          return turns.length === ${TURNS} && turns[turns.length - 1].dataset.messageId`,
          60_000,
        ),
      )
    }

    // One switch per script (each must end within the driver's 30 s): from the navigation to the
    // frame with the new session's newest turn on the page, and on to the frame with all of its
    // turns (the older ones are added after the first frame, while the page is idle).
    const times: number[] = []
    const complete: number[] = []
    for (let run = 0; run < SWITCHES; run++) {
      const [shown, all] = await app.session.execute<[number, number]>(
        `const [path, expected, turns] = args
        const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()))
        await frame()
        const start = performance.now()
        history.pushState(null, "", path)
        window.dispatchEvent(new PopStateEvent("popstate"))
        const newest = () => !!document.querySelector('[data-message-id="' + expected + '"]')
        while (!newest()) {
          if (performance.now() - start > 10000) throw new Error("the session did not show within 10 s")
          await frame()
        }
        await frame()
        const shown = performance.now() - start
        while (document.querySelectorAll("[data-message-id]").length < turns) {
          if (performance.now() - start > 20000) throw new Error("the session's turns were not all drawn within 20 s")
          await frame()
        }
        return [shown, performance.now() - start]`,
        `/${segment}/session/${sessions[run % 2]}`,
        lastTurns[run % 2],
        TURNS,
      )
      times.push(shown)
      complete.push(all)
    }
    console.log(
      `session switch, ${TURNS} turns each, ${times.length} switches: to the frame with the newest turn median ${quantile(times, 0.5).toFixed(1)} ms, ` +
        `p95 ${quantile(times, 0.95).toFixed(1)} ms, longest ${Math.max(...times).toFixed(1)} ms (target: median <= 150 ms, p95 <= 300 ms); ` +
        `to every turn drawn median ${quantile(complete, 0.5).toFixed(1)} ms, p95 ${quantile(complete, 0.95).toFixed(1)} ms; load average ${loadavg()[0]!.toFixed(1)}`,
    )
  } finally {
    await app.stop()
    rmSync(directory, { recursive: true, force: true })
  }
})
