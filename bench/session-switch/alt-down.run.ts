// Alt+Down between sessions of 200 messages (100 turns) in the real application: the sidebar has
// prefetched the next session's messages, so the figure is the time and the number of frames from
// the key press to the frame that shows the new session's last turn. Target: the next frame. Run:
//   LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/session-switch/vitest.config.ts alt-down
import { mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { it } from "vitest"
import { launchApp, waitOnPage } from "../../tests/e2e/harness"

const TURNS = 100
const SESSIONS = 3
const SWITCHES = Number(process.env.LARKSPAN_SWITCHES ?? 30)

const quantile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!
}

it("Alt+Down between prefetched sessions of 200 messages", async () => {
  const app = await launchApp({ env: { LARKSPAN_STANDIN_CHUNK_MS: "0" } })
  const directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-alt-down-")))
  try {
    const { url, password } = await waitOnPage<{ url: string; password: string }>(
      app,
      `const main = document.querySelector("[data-component=app]")
      if (main?.dataset.connection !== "open") return null
      return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
    )
    const sessions = await app.session.execute<string[]>(
      `const [url, directory, password, turns, count] = args
      const call = async (method, path, body) => {
        const response = await window.__PLATFORM__.http.fetch(url + path, {
          method,
          headers: { Authorization: "Basic " + btoa("ferncast:" + password), "Content-Type": "application/json", "x-ferncast-directory": directory },
          body: body == null ? undefined : JSON.stringify(body),
        })
        return response.json()
      }
      const ids = []
      for (let s = 0; s < count; s++) {
        const session = await call("POST", "/session", { title: "Bench " + s })
        for (let turn = 0; turn < turns; turn++)
          await call("POST", "/session/" + session.id + "/message", { parts: [{ type: "text", text: "Turn " + turn + " quick" }] })
        ids.push(session.id)
      }
      return ids`,
      url,
      directory,
      password,
      TURNS,
      SESSIONS,
    )
    const segment = Buffer.from(directory).toString("base64url")
    await app.session.execute(
      `history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`,
      `/${segment}/session/${sessions[0]}`,
    )
    await waitOnPage(app, "return args.every((id) => document.querySelector('[data-component=sidebar-nav-desktop] [data-session-id=\"' + id + '\"]'))", 60_000, ...sessions)
    await waitOnPage(app, `return document.querySelectorAll("[data-message-id]").length === ${TURNS}`, 60_000)

    const result = await app.session.execute<{ times: number[]; frames: number[]; prefetched: number }>(
      `const [directory, switches, turns] = args
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()))
      const sessionOf = () => location.pathname.split("/").pop()
      const loaded = (id) => (window.__LARKSPAN_SYNC__.directory(directory).message[id] ?? []).length === turns * 2
      const times = []
      const frames = []
      let prefetched = 0
      for (let run = 0; run < switches; run++) {
        // Give the prefetch of the next session its time, as a person reading would.
        const rows = [...document.querySelectorAll("[data-component=sidebar-nav-desktop] [data-session-id]")].map((row) => row.dataset.sessionId)
        const next = rows[(rows.indexOf(sessionOf()) + 1) % rows.length]
        for (let wait = 0; wait < 200 && !loaded(next); wait++) await new Promise((resolve) => setTimeout(resolve, 25))
        if (loaded(next)) prefetched++
        const users = (window.__LARKSPAN_SYNC__.directory(directory).message[next] ?? []).filter((message) => message.role === "user")
        const expected = users[users.length - 1]?.id
        await frame()
        const start = performance.now()
        document.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowDown", code: "ArrowDown", altKey: true, bubbles: true }))
        let count = 0
        for (;;) {
          await frame()
          count++
          const shown = document.querySelectorAll("[data-message-id]")
          if (sessionOf() === next && shown.length === turns && shown[shown.length - 1].dataset.messageId === expected) break
          if (performance.now() - start > 10000) throw new Error("the session did not show within 10 s")
        }
        times.push(performance.now() - start)
        frames.push(count)
      }
      return { times, frames, prefetched }`,
      directory,
      SWITCHES,
      TURNS,
    )
    const { times, frames, prefetched } = result
    console.log(
      `Alt+Down, ${TURNS * 2} messages each, ${times.length} switches (${prefetched} prefetched): median ${quantile(times, 0.5).toFixed(1)} ms, ` +
        `p95 ${quantile(times, 0.95).toFixed(1)} ms; frames to the new session: median ${quantile(frames, 0.5)}, most ${Math.max(...frames)} (target: the next frame)`,
    )
  } finally {
    await app.stop()
    rmSync(directory, { recursive: true, force: true })
  }
})
