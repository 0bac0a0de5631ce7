// The conversation in the real application: scripted turns stream into the message timeline of a
// session page, which stays at the bottom while the agent works; the status line shows what a
// sub-agent does, retries and failures show their readable texts, and answers render as Markdown.

import { mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
import { type PageServer, pageRequest, startPrompt as sendPrompt } from "./page-server"

let app: RunningApp
let url: string
let password: string
let directory: string

function connection(): Promise<{ url: string; password: string }> {
  return waitOnPage(
    app,
    `const main = document.querySelector('[data-component=app]')
    if (main?.dataset.connection !== "open") return null
    return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
  )
}

const server = (): PageServer => ({ url, password, directory })
/** Calls the agent server from the page through the shell's fetch; answers the JSON body. */
const request = <T>(method: string, path: string, body?: unknown) => pageRequest<T>(app, server(), method, path, body)
/** Sends a prompt without waiting for its turn to end. */
const startPrompt = (sessionID: string, text: string) => sendPrompt(app, server(), sessionID, text)

async function openSession(sessionID: string): Promise<void> {
  const path = `/${Buffer.from(directory).toString("base64url")}/session/${sessionID}`
  await app.session.execute(
    `history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`,
    path,
  )
  // A session without a turn yet shows an empty content area; its timeline comes with the first prompt.
  await waitOnPage(app, `return document.querySelector('[data-component=session-page][data-session="' + args[0] + '"]') !== null`, 20_000, sessionID)
}

const idle = (sessionID: string, timeoutMs = 30_000) =>
  waitOnPage(
    app,
    `return (window.__LARKSPAN_SYNC__.directory(args[0]).session_status[args[1]]?.type ?? "idle") === "idle"`,
    timeoutMs,
    directory,
    sessionID,
  )

/** Waits for a turn to be drawn and answers its element's selector. */
async function newestTurn(count: number): Promise<string> {
  await waitOnPage(app, `return document.querySelectorAll("[data-message-id]").length >= args[0]`, 20_000, count)
  return `[data-message-id]:nth-of-type(${count})`
}

async function runTurn(sessionID: string, text: string, turns: number): Promise<string> {
  await startPrompt(sessionID, text)
  const turn = await newestTurn(turns)
  // The user's message can arrive before the busy status: the turn has ended once its answer is
  // marked completed, not merely when no status says busy.
  await waitOnPage(
    app,
    `const store = window.__LARKSPAN_SYNC__.directory(args[0])
    const messages = store.message[args[1]] ?? []
    const last = messages.at(-1)
    return messages.filter((m) => m.role === "user").length >= args[2] && last?.role === "assistant" && last.time?.completed !== undefined && (store.session_status[args[1]]?.type ?? "idle") === "idle"`,
    60_000,
    directory,
    sessionID,
    turns,
  )
  return turn
}

beforeAll(async () => {
  app = await launchApp()
  ;({ url, password } = await connection())
  directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-timeline-")))
  writeFileSync(join(directory, "README.md"), "# A small project\n\nUsed by the timeline test.\n")
  await app.session.execute("window.__LARKSPAN_SYNC__.watch(args[0])", directory)
  await waitOnPage(app, `return window.__LARKSPAN_SYNC__.directory(args[0]).status === "complete"`, 20_000, directory)
}, 90_000)

afterAll(async () => {
  await app?.stop()
  if (directory) rmSync(directory, { recursive: true, force: true })
})

describe("the message timeline in the application", () => {
  it("streams a sub-agent turn with retries pinned to the bottom, its status showing the child's work", async () => {
    const session = await request<{ id: string }>("POST", "/session", {})
    await openSession(session.id)
    // A long first answer makes the column overflow.
    await runTurn(session.id, "quick long 6", 1)

    // Sample, once per frame, how far the column is from its bottom, and what the newest turn says.
    await app.session.execute(`
      window.__timeline = { samples: [], stop: false }
      const sample = () => {
        const scroller = document.querySelector("[data-slot=message-timeline-scroll]")
        const turns = document.querySelectorAll("[data-message-id]")
        const turn = turns[turns.length - 1]
        const store = window.__LARKSPAN_SYNC__.directory(args[0])
        const messages = store.message[args[1]] ?? []
        const newest = messages[messages.length - 1]
        const task = newest && (store.part[newest.id] ?? []).find((part) => part.type === "tool" && part.tool === "task")
        window.__timeline.samples.push({
          distance: scroller.scrollHeight - scroller.clientHeight - scroller.scrollTop,
          turns: turns.length,
          status: turn?.querySelector("[data-slot=session-turn-status-text]")?.textContent ?? "",
          retry: turn?.querySelector("[data-slot=session-turn-retry-seconds]")?.textContent ?? "",
          taskRunning: task?.state.status === "running",
        })
        if (!window.__timeline.stop) requestAnimationFrame(sample)
      }
      requestAnimationFrame(sample)
      // After each growth of the column, once the application's own observers have run: how far
      // from the bottom it was left.
      window.__timeline.pins = []
      const scroller = document.querySelector("[data-slot=message-timeline-scroll]")
      new ResizeObserver(() => {
        if (window.__timeline.resumed === undefined || window.__timeline.stop) return
        window.__timeline.pins.push(scroller.scrollHeight - scroller.clientHeight - scroller.scrollTop)
      }).observe(document.querySelector("[data-slot=message-timeline-content]"))`, directory, session.id)

    await startPrompt(session.id, "subagent retry slow")
    const turn = await newestTurn(2)
    // The page opens the newest working turn's steps itself, so every streamed part lands in the
    // column; a click on its prompt is the user's click into the column.
    await waitOnPage(app, `return document.querySelector(args[0] + " [data-slot=session-turn-collapsible-content-inner]") !== null`, 10_000, turn)
    await app.session.execute(`document.querySelector(args[0] + " [data-slot=session-turn-message-container]").click()`, turn)
    // A click into the column stops the following; the jump button appears as the steps grow and
    // brings it back. The button may go again before a separate click would land (the column can
    // shrink back to its bottom while a retry replaces a step), so it is found and clicked at once.
    await waitOnPage(
      app,
      `const jump = document.querySelector("[data-slot=message-timeline-jump]")
      if (!jump) return false
      window.__timeline.resumed = window.__timeline.samples.length
      jump.click()
      return true`,
      30_000,
    )
    await screenshot(app, "timeline-retrying")
    await waitOnPage(app, `return window.__timeline.samples.some((s) => s.taskRunning)`, 30_000)
    await screenshot(app, "timeline-subagent")
    await waitOnPage(
      app,
      `const store = window.__LARKSPAN_SYNC__.directory(args[0])
      return (store.session_status[args[1]]?.type ?? "idle") === "idle" && (store.message[args[1]] ?? []).length >= 4`,
      60_000,
      directory,
      session.id,
    )
    const { samples, pins } = await app.session.execute<{
      samples: Array<{ distance: number; turns: number; status: string; retry: string; taskRunning: boolean }>
      pins: number[]
    }>("window.__timeline.stop = true; return window.__timeline")
    await screenshot(app, "timeline-subagent-done")

    // Pinned after the jump: every growth of the column left it at its bottom.
    expect(pins.length).toBeGreaterThan(10)
    expect(pins.filter((distance) => distance > 10)).toEqual([])

    const streaming = samples.filter((s) => s.turns === 2)
    expect(streaming.some((s) => /^· retrying( in \ds)?$/.test(s.retry))).toBe(true)
    expect(streaming.some((s) => s.status === "Thinking - Planning the fix")).toBe(true)
    // While the task runs, the line speaks of the sub-agent's own work, not "Delegating work".
    const childWork = ["Searching the codebase", "Gathering context", "Gathering thoughts"]
    expect(streaming.some((s) => s.taskRunning && childWork.includes(s.status))).toBe(true)

    // Done: the response shows below the steps.
    const response = await app.session.execute<string>(
      `return document.querySelector(args[0] + " [data-slot=session-turn-markdown]")?.textContent ?? ""`,
      turn,
    )
    expect(response).toContain("This answer comes from the larkspan-cli stand-in")
  }, 150_000)

  it("shows a failed turn's error card, and a provider's JSON error unwrapped", async () => {
    const session = await request<{ id: string }>("POST", "/session", {})
    await openSession(session.id)
    const failed = await runTurn(session.id, "quick fail", 1)
    const card = (selector: string) =>
      waitOnPage<string>(app, `return document.querySelector(args[0] + " .error-card")?.textContent || null`, 10_000, selector)
    expect(await card(failed)).toBe("Scripted failure: the prompt asked the stand-in to fail")

    await startPrompt(session.id, "quick overloaded")
    const overloaded = await newestTurn(2)
    const retry = await waitOnPage<string>(
      app,
      `return document.querySelector(args[0] + " [data-slot=session-turn-retry-message]")?.textContent || null`,
      10_000,
      overloaded,
    )
    expect(retry).toBe("overloaded: busy")
    expect(await card(overloaded)).toBe("overloaded: busy")
    await screenshot(app, "timeline-error-cards")
    await idle(session.id)
  }, 90_000)

  it("edits the title in place, also from the More menu's Rename", async () => {
    const session = await request<{ id: string }>("POST", "/session", { title: "Before the rename" })
    await openSession(session.id)
    // The header belongs to the timeline, which a session shows from its first turn on.
    await runTurn(session.id, "quick", 1)
    const title = "[data-component=session-timeline-header] [data-slot=session-timeline-title]"
    const input = "[data-slot=session-timeline-title-input]"
    await waitOnPage(app, `return document.querySelector(args[0])?.textContent === "Before the rename"`, 10_000, title)

    await app.session.execute(`document.querySelector(args[0]).dispatchEvent(new MouseEvent("dblclick", { bubbles: true }))`, title)
    await waitOnPage(app, `return document.activeElement === document.querySelector(args[0])`, 5_000, input)
    await app.session.execute(
      `const field = document.querySelector(args[0])
      field.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))`,
      input,
    )
    await waitOnPage(app, `return document.querySelector(args[0]) === null`, 5_000, input)

    // Rename from the menu: the menu closes and the focus lands in the editor, not on the trigger.
    await app.session.execute(`document.querySelector("[data-component=session-timeline-header] [aria-label='More options']").dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }))`)
    const items = await waitOnPage<string[]>(
      app,
      `const items = [...document.querySelectorAll("[data-slot=dropdown-menu-item]")].map((item) => item.textContent)
      return items.length ? items : null`,
      5_000,
    )
    expect(items).toEqual(["Rename", "Archive", "Delete"])
    await app.session.execute(
      `const rename = [...document.querySelectorAll("[data-slot=dropdown-menu-item]")].find((item) => item.textContent === "Rename")
      rename.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }))`,
    )
    await waitOnPage(app, `return document.activeElement === document.querySelector(args[0])`, 5_000, input)
    await app.session.execute(
      `const field = document.querySelector(args[0])
      field.value = "After the rename"
      field.dispatchEvent(new InputEvent("input", { bubbles: true }))
      field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }))`,
      input,
    )
    await waitOnPage(app, `return document.querySelector(args[0])?.textContent === "After the rename"`, 10_000, title)
    await screenshot(app, "timeline-renamed")
  }, 60_000)

  it("wheels a finished turn of 200 tool calls to its top and back, each step moving the view the 40 px asked", async () => {
    const session = await request<{ id: string }>("POST", "/session", {})
    await openSession(session.id)
    const turn = await runTurn(session.id, "quick toolcalls 200", 1)
    await app.session.execute(
      `const trigger = document.querySelector(args[0] + " [data-slot=session-turn-collapsible-trigger-content]")
      if (trigger.getAttribute("aria-expanded") !== "true") trigger.click()`,
      turn,
    )
    await waitOnPage(app, `return document.querySelectorAll("[data-component=tool-part-wrapper]").length > 0`, 20_000)
    // 40 px a frame up to the top and down to the bottom, each step a wheel turn (its event, then
    // its scroll), walked by the page itself; a walk that stops moving or takes 2,000 steps ends.
    // Each step notes how far a row in view moved: the 40 px asked, whatever was drawn above it.
    await app.session.execute(
      `const scroller = document.querySelector("[data-slot=message-timeline-scroll]")
      const frame = () => new Promise((resolve) => requestAnimationFrame(resolve))
      const settled = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)))
      const rowInView = () => {
        const top = scroller.getBoundingClientRect().top + 100
        return [...scroller.querySelectorAll("[data-component=tool-part-wrapper]")].find((row) => row.getBoundingClientRect().top >= top)
      }
      window.__walk = { up: [], down: [], shifts: [], heights: [], top: -1, done: false }
      const walk = async (step, moves) => {
        for (let count = 0; count < 2000; count++) {
          const before = scroller.scrollTop
          const row = rowInView()
          const rowTop = row?.getBoundingClientRect().top
          scroller.dispatchEvent(new WheelEvent("wheel", { deltaY: step, bubbles: true, cancelable: true }))
          scroller.scrollTop = before + step
          await settled()
          if (scroller.scrollTop === before) return
          moves.push(Math.round(scroller.scrollTop - before))
          const clamped = before + step < 0 || before + step > scroller.scrollHeight - scroller.clientHeight
          const moved = row ? Math.round(row.getBoundingClientRect().top - rowTop) : -step
          if (!clamped && Math.abs(moved + step) > 1) window.__walk.shifts.push(count + ": " + moved)
        }
      }
      void (async () => {
        scroller.scrollTop = scroller.scrollHeight
        await frame()
        window.__walk.heights.push(scroller.scrollHeight)
        await walk(-40, window.__walk.up)
        window.__walk.top = scroller.scrollTop
        window.__walk.heights.push(scroller.scrollHeight)
        await walk(40, window.__walk.down)
        window.__walk.done = true
      })()`,
    )
    await waitOnPage(app, `return window.__walk.done`, 240_000)
    const walk = await app.session.execute<{ up: number[]; down: number[]; shifts: string[]; heights: number[]; top: number }>(
      `return window.__walk`,
    )
    await screenshot(app, "timeline-tool-turn-walked")
    const column = await app.session.execute<{ top: number; bottom: number }>(
      `const scroller = document.querySelector("[data-slot=message-timeline-scroll]")
      return { top: scroller.scrollTop, bottom: scroller.scrollHeight - scroller.clientHeight }`,
    )
    const summary = `${walk.up.length} steps up, ${walk.down.length} down; heights ${walk.heights.join(", ")} px`
    // Rows drawn above the view as it nears them add to the way up, by their own height only.
    expect(walk.top, summary).toBe(0)
    expect(walk.up.length, summary).toBeLessThan(walk.down.length * 1.5)
    expect(column.top, summary).toBeGreaterThanOrEqual(column.bottom - 1)
    expect(walk.shifts, summary).toEqual([])
  }, 300_000)

  it("renders a Markdown answer in the timeline, light and dark", async () => {
    const session = await request<{ id: string }>("POST", "/session", {})
    await openSession(session.id)
    const turn = await runTurn(session.id, "markdown", 1)
    const rendered = () =>
      waitOnPage<{ code: number; math: number; scripts: number; placeholder: boolean }>(
        app,
        `const root = document.querySelector(args[0] + " [data-slot=session-turn-markdown]")
        if (!root || !root.querySelector("pre code span[style], pre.shiki, .shiki")) return null
        return {
          code: root.querySelectorAll("pre").length,
          math: root.querySelectorAll(".katex").length,
          scripts: root.querySelectorAll("script").length + (window.__larkspanMarkdownScriptRan ? 1 : 0),
          placeholder: !root.querySelector("img[src^='https://images.example.com']"),
        }`,
        20_000,
        turn,
      )
    const light = await rendered()
    expect(light.code).toBeGreaterThanOrEqual(3)
    expect(light.math).toBeGreaterThanOrEqual(2)
    expect(light.scripts).toBe(0)
    expect(light.placeholder).toBe(true)
    await screenshot(app, "timeline-markdown-light")
    // A code block's copy button writes the clipboard and says so.
    const copyButton = `document.querySelector(args[0] + " [data-slot=session-turn-markdown] [data-slot=markdown-copy-button]")`
    await waitOnPage(app, `return ${copyButton} !== null`, 10_000, turn)
    await app.session.execute(`${copyButton}.click()`, turn)
    await waitOnPage(
      app,
      `return document.querySelector(args[0] + " [data-slot=session-turn-markdown] [data-slot=markdown-copy-button][data-copied]") !== null`,
      5_000,
      turn,
    )

    await app.session.execute(
      `localStorage.setItem("ferncast-color-scheme", "dark"); setTimeout(() => location.reload(), 50)`,
    )
    await waitOnPage(app, `return document.documentElement.dataset.colorScheme === "dark" && !!document.getElementById("fc-theme")`, 20_000)
    await waitOnPage(app, `return document.querySelector('[data-component=message-timeline]') !== null`, 20_000)
    expect(await rendered()).toEqual(light)
    // The maths fonts load anew after the reload; until then the web view draws their text blank.
    await app.session.execute("await document.fonts.ready; await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))")
    await screenshot(app, "timeline-markdown-dark")
  }, 90_000)
})
