// A turn of 200 tool calls (the stand-in's `toolcalls 200`) in the real application, its steps
// open: frame times while it streams and while the finished turn scrolls from bottom to top and
// back, and the first paint when the session is opened again. Targets: p95 at most 16 ms, no
// frame over 50 ms, reopening at most 500 ms. Run:
//   LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/tool-turn/vitest.config.ts
import { mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { it } from "vitest"
import { launchApp, waitOnPage } from "../../tests/e2e/harness"
import { type PageServer, pageRequest, startPrompt } from "../../tests/e2e/page-server"

const CALLS = 200
const REOPENS = 10

const percentile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0
}
const describeFrames = (label: string, frames: number[]) =>
  `${label}: ${frames.length} frames, p95 ${percentile(frames, 0.95).toFixed(1)} ms (target 16), longest ` +
  `${Math.max(...frames).toFixed(1)} ms (target 50), ${frames.filter((frame) => frame > 50).length} over 50 ms`

/** Runs a driver call again once: a loaded web view sometimes answers a script with a result the driver cannot parse. */
async function retried<T>(call: () => Promise<T>): Promise<T> {
  try {
    return await call()
  } catch (error) {
    if (!String(error).includes("Could not parse script result")) throw error
    return call()
  }
}

const START_FRAMES = `window.__frames = []; window.__framesStop = false
let last = performance.now()
const frame = (now) => { window.__frames.push(now - last); last = now; if (!window.__framesStop) requestAnimationFrame(frame) }
requestAnimationFrame(frame)`
const STOP_FRAMES = "window.__framesStop = true; return window.__frames.slice(1)"

it(`a turn of ${CALLS} tool calls`, async () => {
  const app = await launchApp({ env: { LARKSPAN_STANDIN_CHUNK_MS: "15" } })
  const directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-tool-turn-")))
  try {
    const { url, password } = await waitOnPage<{ url: string; password: string }>(
      app,
      `const main = document.querySelector("[data-component=app]")
      if (main?.dataset.connection !== "open") return null
      return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
    )
    const server: PageServer = { url, password, directory }
    const segment = Buffer.from(directory).toString("base64url")
    const open = (id: string) =>
      app.session.execute(`history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`, `/${segment}/session/${id}`)
    const other = (await pageRequest<{ id: string }>(app, server, "POST", "/session", {})).id
    const id = (await pageRequest<{ id: string }>(app, server, "POST", "/session", {})).id
    await open(id)
    await waitOnPage(app, `return !!document.querySelector('[data-component=session-page][data-session="' + args[0] + '"]')`, 20_000, id)

    // While it streams: the page opens the working turn's steps itself.
    await app.session.execute(START_FRAMES)
    await startPrompt(app, server, id, `quick toolcalls ${CALLS}`)
    await waitOnPage(
      app,
      `const store = window.__LARKSPAN_SYNC__.directory(args[0])
      return (store.message[args[1]] ?? []).some((m) => m.role === "assistant" && m.time.completed)`,
      120_000,
      directory,
      id,
    )
    const streaming = await app.session.execute<number[]>(STOP_FRAMES)

    // The finished turn with its steps open, wheeled to the top and back, 40 px a frame.
    await app.session.execute(
      `const trigger = document.querySelector("[data-slot=session-turn-collapsible-trigger-content]")
      if (trigger.getAttribute("aria-expanded") !== "true") trigger.click()`,
    )
    // Rows far from the view are drawn only once they near it: the open turn shows its newest ones.
    await waitOnPage(app, `return document.querySelectorAll("[data-component=tool-part-wrapper]").length > 0`, 20_000)
    const rowsAtOpen = await app.session.execute<number>(`return document.querySelectorAll("[data-component=tool-part-wrapper]").length`)
    const heights: number[] = []
    const column = `document.querySelector("[data-slot=message-timeline-scroll]").scrollHeight`
    heights.push(await app.session.execute<number>(`return ${column}`))
    await app.session.execute(START_FRAMES)
    // In runs of at most 50 frames per script, so that a slow machine stays within the driver's
    // script timeout; the frame sampler keeps running between them.
    await app.session.execute(
      `const scroller = document.querySelector("[data-slot=message-timeline-scroll]")
      scroller.scrollTop = scroller.scrollHeight
      await new Promise((resolve) => requestAnimationFrame(resolve))`,
    )
    const stepsTaken: number[] = []
    for (const step of [-40, 40]) {
      let taken = 0
      for (let moved = 50; moved === 50; ) {
        moved = await retried(() => app.session.execute<number>(
          `const scroller = document.querySelector("[data-slot=message-timeline-scroll]")
          const frame = () => new Promise((resolve) => requestAnimationFrame(resolve))
          for (let count = 0; count < 50; count++) {
            const before = scroller.scrollTop
            // A wheel turn: its event, then its scroll. A scroll with no gesture behind it is the
            // page's own, and the page's follow-the-bottom would take the view back down.
            scroller.dispatchEvent(new WheelEvent("wheel", { deltaY: args[0], bubbles: true, cancelable: true }))
            scroller.scrollTop += args[0]
            await frame()
            if (scroller.scrollTop === before) return count
          }
          return 50`,
          step,
        ))
        taken += moved
      }
      stepsTaken.push(taken)
      heights.push(await app.session.execute<number>(`return ${column}`))
    }
    const rowsAfterScroll = await app.session.execute<number>(`return document.querySelectorAll("[data-component=tool-part-wrapper]").length`)
    const scrolling = await app.session.execute<number[]>(STOP_FRAMES)

    // Reopening: from another session back to this one, until the frame after its tool rows show.
    const reopen: number[] = []
    for (let run = 0; run < REOPENS; run++) {
      await open(other)
      await waitOnPage(app, `return !document.querySelector("[data-component=tool-part-wrapper]")`, 20_000)
      reopen.push(
        await app.session.execute<number>(
          `const [path, calls] = args
          const frame = () => new Promise((resolve) => requestAnimationFrame(resolve))
          await frame()
          const start = performance.now()
          history.pushState(null, "", path)
          window.dispatchEvent(new PopStateEvent("popstate"))
          while (!document.querySelector("[data-message-id] [data-component=tool-part-wrapper], [data-message-id]")) {
            if (performance.now() - start > 10000) throw new Error("the session did not show within 10 s")
            await frame()
          }
          await frame()
          return performance.now() - start`,
          `/${segment}/session/${id}`,
          CALLS,
        ),
      )
    }

    console.log(describeFrames(`streaming "toolcalls ${CALLS}"`, streaming))
    console.log(describeFrames("scrolling the finished turn", scrolling))
    console.log(
      `rows drawn when the steps opened: ${rowsAtOpen} of ${CALLS}, after scrolling ${rowsAfterScroll}; ` +
        `40 px steps up and down: ${stepsTaken.join(" and ")}; the column's height before, at the top and back: ${heights.join(", ")} px`,
    )
    console.log(
      `reopening the session, ${REOPENS} runs: median ${percentile(reopen, 0.5).toFixed(1)} ms, longest ` +
        `${Math.max(...reopen).toFixed(1)} ms (target 500)`,
    )
  } finally {
    await app.stop()
    rmSync(directory, { recursive: true, force: true })
  }
})
