// The terminal panel in the application window, against the application's own password-protected
// agent server: the shortcut opens it, a real shell answers over the socket (so the socket's
// credentials work), the window's size reaches the shell, and the screen comes back after the
// panel is closed and after a restart (then on a new PTY under the same title).

import { mkdirSync, mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { codeLoadState, freePort, launchApp, pressWithControl, type RunningApp, screenshot, waitOnPage } from "./harness"
import type { WebDriverSession } from "./webdriver"

const ENTER = "\uE007"

/** Types text as real key events through the driver's input actions. */
async function type(session: WebDriverSession, text: string): Promise<void> {
  const actions = [...text].flatMap((key) => [
    { type: "keyDown", value: key },
    { type: "keyUp", value: key },
  ])
  await session.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] })
  await session.command("DELETE", "/actions")
}

const SCREEN = `return document.querySelector("#terminal-panel [data-component=terminal] .xterm-rows")?.innerText ?? ""`

async function screenContains(app: RunningApp, needle: RegExp, timeoutMs = 15_000): Promise<string> {
  const deadline = Date.now() + timeoutMs
  let text = ""
  while (Date.now() < deadline) {
    text = await app.session.execute<string>(SCREEN)
    if (needle.test(text)) return text
    await new Promise((r) => setTimeout(r, 100))
  }
  throw new Error(`the terminal never showed ${needle}; it shows:\n${text}`)
}

/** Runs a command and answers the number the shell printed after `label`. */
async function run(app: RunningApp, label: string, expression: string): Promise<string> {
  await type(app.session, `echo ${label}-${expression}`)
  await type(app.session, ENTER)
  const text = await screenContains(app, new RegExp(`^${label}-(\\d+)`, "m"))
  return [...text.matchAll(new RegExp(`^${label}-(\\d+)`, "gm"))].at(-1)![1]!
}

const inputFocused = `return document.activeElement?.closest?.("[data-component=terminal]") != null`

describe("the terminal in the application", () => {
  const root = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-terminal-")))
  const home = join(root, "home")
  const project = join(root, "shell-project")
  const segment = Buffer.from(project).toString("base64url")
  let app: RunningApp | undefined
  let port: number

  async function openProject(running: RunningApp) {
    await waitOnPage(running, "return !!window.__FERNCAST__?.serverPassword", 30_000)
    await running.session.execute(
      `const headers = { Authorization: "Basic " + btoa("ferncast:" + window.__FERNCAST__.serverPassword), "x-ferncast-directory": args[0] }
      const response = await window.__PLATFORM__.http.fetch("http://127.0.0.1:" + args[1] + "/project/current", { headers })
      if (!response.ok) throw new Error("project: " + response.status)`,
      project,
      port,
    )
    // A relaunch may come back on the project's page by itself; otherwise it is opened from home.
    await waitOnPage(
      running,
      `return location.pathname === "/${segment}/session" || !!document.querySelector('[data-slot=home-project][data-directory="' + args[0] + '"]')`,
      20_000,
      project,
    )
    await running.session.execute(`document.querySelector('[data-slot=home-project][data-directory="' + args[0] + '"]')?.click()`, project)
    await waitOnPage(running, `return location.pathname === "/${segment}/session"`, 10_000)
  }

  beforeAll(async () => {
    mkdirSync(home)
    mkdirSync(project)
    port = await freePort()
    app = await launchApp({ home, env: { FERNCAST_PORT: String(port) } })
    await openProject(app)
  }, 90_000)
  afterAll(async () => {
    await app?.stop()
    // The web view's processes may still be writing their caches: a leftover folder is no failure.
    try {
      rmSync(root, { recursive: true, force: true })
    } catch {}
  })

  let pid = ""

  it("opens with Ctrl+` and runs a command in a real shell", async () => {
    const running = app!
    await waitOnPage(running, "return !!document.querySelector('[data-component=session-page]')")
    expect(await running.session.execute<boolean>("return !!document.getElementById('terminal-panel')")).toBe(false)
    await pressWithControl(running.session, "`")
    await waitOnPage(running, "return !!document.querySelector('#terminal-panel [data-component=terminal] textarea')")
    await waitOnPage(running, inputFocused)
    expect(await run(running, "answer", "$((6*7))")).toBe("42")
    pid = await run(running, "pid", "$$")
    const label = await running.session.execute<string>(
      "return document.querySelector('#terminal-panel [data-component=terminal-tab] [data-slot=terminal-tab-label]').textContent",
    )
    expect(label).toBe("Terminal 1")
    await screenshot(running, "terminal-open")
  }, 60_000)

  it("tells the shell its new size when the window changes", async () => {
    const running = app!
    await type(running.session, `echo size-$(stty size | tr ' ' x)${ENTER}`)
    const before = (await screenContains(running, /^size-\d+x\d+/m)).match(/^size-(\d+x\d+)/m)![1]
    await running.session.command("POST", "/window/rect", { width: 900, height: 640 })
    await new Promise((r) => setTimeout(r, 600))
    await type(running.session, `clear; echo resized-$(stty size | tr ' ' x)${ENTER}`)
    const after = (await screenContains(running, /^resized-\d+x\d+/m)).match(/^resized-(\d+x\d+)/m)![1]
    expect(after).not.toBe(before)
  }, 60_000)

  it("shows earlier output once after the panel is closed and opened again, in the same shell", async () => {
    const running = app!
    await type(running.session, `echo mark-$((1000+234))${ENTER}`)
    await screenContains(running, /^mark-1234/m)
    await pressWithControl(running.session, "`")
    await waitOnPage(running, "return !document.getElementById('terminal-panel')")
    await pressWithControl(running.session, "`")
    await waitOnPage(running, "return !!document.querySelector('#terminal-panel [data-component=terminal] textarea')")
    const text = await screenContains(running, /^mark-1234/m)
    // Give the replay time to arrive: nothing of it may be written a second time.
    await new Promise((r) => setTimeout(r, 1_000))
    const settled = await running.session.execute<string>(SCREEN)
    expect(settled.match(/^mark-1234/gm)).toHaveLength(1)
    expect(text).toContain("mark-")
    await waitOnPage(running, inputFocused)
    expect(await run(running, "again", "$$")).toBe(pid)
    await screenshot(running, "terminal-reopened")
  }, 60_000)

  it("brings the tab back after a restart, with its screen, on a new shell under the same title", async () => {
    let running = app!
    await type(running.session, `echo before-restart-$((40+2))${ENTER}`)
    await screenContains(running, /^before-restart-42/m)
    const oldPty = await running.session.execute<string>(
      "return document.querySelector('#terminal-panel [data-component=terminal-tab]').dataset.terminalId",
    )
    // Closing the panel saves the screen; the store writes it out shortly after.
    await pressWithControl(running.session, "`")
    await waitOnPage(running, "return !document.getElementById('terminal-panel')")
    await new Promise((r) => setTimeout(r, 1_500))
    await running.stop()
    app = undefined
    running = app = await launchApp({ home, env: { FERNCAST_PORT: String(port) } })
    await openProject(running)
    await pressWithControl(running.session, "`")
    await waitOnPage(running, "return !!document.querySelector('#terminal-panel [data-component=terminal] textarea')", 30_000).catch(
      async (error) => {
        await screenshot(running, "terminal-after-restart-no-emulator")
        const panel = await running.session.execute<string>("return document.getElementById('terminal-panel')?.outerHTML.slice(0, 600)")
        throw new Error(`the emulator never showed; panel ${panel}; code load state ${JSON.stringify(await codeLoadState(running))}`, {
          cause: error,
        })
      },
    )
    await screenContains(running, /^before-restart-42/m)
    // The old shell is gone with the old server: the tab gets a new PTY, and its view a new id.
    await waitOnPage(running, `return document.querySelector("#terminal-panel [data-slot=terminal-wrapper]")?.id === "terminal-wrapper-" + args[0] ? false : true`, 20_000, oldPty)
    await screenContains(running, /^before-restart-42/m)
    await waitOnPage(running, inputFocused)
    const fresh = await run(running, "restarted", "$$")
    expect(fresh).not.toBe(pid)
    const labels = await running.session.execute<string[]>(
      "return [...document.querySelectorAll('#terminal-panel [data-slot=terminal-tab-label]')].map((e) => e.textContent)",
    )
    expect(labels).toEqual(["Terminal 1"])
    await screenshot(running, "terminal-after-restart")
  }, 120_000)
})
