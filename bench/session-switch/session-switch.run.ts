// Switching between two loaded sessions of 50 turns each in the real application: the time from
// the navigation to the frame after the new session's last turn is on the page (median and p95
// of alternating switches). Target: median at most 150 ms, p95 at most 300 ms. Run:
//   LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/session-switch/vitest.config.ts
import { mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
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
    // Both sessions are made and filled from the page, through the shell's fetch.
    const sessions = await app.session.execute<string[]>(
      `const [url, directory, password, turns] = args
      const call = async (method, path, body) => {
        const response = await window.__PLATFORM__.http.fetch(url + path, {
          method,
          headers: { Authorization: "Basic " + btoa("ferncast:" + password), "Content-Type": "application/json", "x-ferncast-directory": directory },
          body: body == null ? undefined : JSON.stringify(body),
        })
        return response.json()
      }
      const ids = []
      for (let s = 0; s < 2; s++) {
        const session = await call("POST", "/session", {})
        for (let turn = 0; turn < turns; turn++)
          await call("POST", "/session/" + session.id + "/message", { parts: [{ type: "text", text: "Turn " + turn + " quick" }] })
        ids.push(session.id)
      }
      return ids`,
      url,
      directory,
      password,
      TURNS,
    )
    const segment = Buffer.from(directory).toString("base64url")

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

    const times = await app.session.execute<number[]>(
      `const [segment, ids, lastTurns, switches] = args
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()))
      const times = []
      // The second session is open: the first switch goes to the first.
      for (let run = 0; run < switches; run++) {
        const id = ids[run % 2]
        const expected = lastTurns[run % 2]
        await frame()
        const start = performance.now()
        history.pushState(null, "", "/" + segment + "/session/" + id)
        window.dispatchEvent(new PopStateEvent("popstate"))
        for (;;) {
          const turns = document.querySelectorAll("[data-message-id]")
          if (turns.length === ${TURNS} && turns[turns.length - 1].dataset.messageId === expected) break
          if (performance.now() - start > 10000) throw new Error("the session did not show within 10 s")
          await frame()
        }
        await frame()
        times.push(performance.now() - start)
      }
      return times`,
      segment,
      sessions,
      lastTurns,
      SWITCHES,
    )
    console.log(
      `session switch, ${TURNS} turns each, ${times.length} switches: median ${quantile(times, 0.5).toFixed(1)} ms, ` +
        `p95 ${quantile(times, 0.95).toFixed(1)} ms, longest ${Math.max(...times).toFixed(1)} ms (target: median <= 150 ms, p95 <= 300 ms)`,
    )
  } finally {
    await app.stop()
    rmSync(directory, { recursive: true, force: true })
  }
})
