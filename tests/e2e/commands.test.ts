// Reaching the application from the keyboard, in the real window: the palette opens on its keys
// and finds a session, a shortcut recorded in the settings answers at once and after a relaunch,
// and an update from an older version shows that release's notes from a loopback feed once.

import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { createServer, type Server } from "node:http"
import type { AddressInfo } from "node:net"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { appDataDir, freePort, launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
import { KEY, press, typeText } from "./input"
import { serverCall } from "./page-server"


/** A closed dialog stays with the host for its 100 ms exit, and keys count as under it until then. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 250))

/** Opens the project from the home page's recent list, landing on its new-session view. */
async function openProject(app: RunningApp, project: string, segment: string) {
  const link = `[data-slot=home-project][data-directory="${project}"]`
  await waitOnPage(app, "return !!document.querySelector(args[0])", 30_000, link)
  await app.session.execute("document.querySelector(args[0]).click()", link)
  await waitOnPage(app, "return location.pathname === args[0]", 10_000, `/${segment}/session`)
  await waitOnPage(app, "return !!document.querySelector('[data-component=session-page]')", 20_000)
}

const FEED = [
  {
    tag: "v1.1.53",
    highlights: [
      {
        source: "desktop",
        items: [
          { title: "Shortcuts you choose", description: "Record any shortcut in Settings." },
          { title: "One palette", description: "Commands, files and sessions in one list." },
        ],
      },
      { source: "web", items: [{ title: "Web only", description: "Not for the desktop." }] },
    ],
  },
  { tag: "v1.1.50", highlights: [{ source: "desktop", title: "Old news", description: "Already seen." }] },
]

describe("commands, the palette, settings and release notes in the application", () => {
  const root = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-commands-")))
  const home = join(root, "home")
  const project = join(root, "keyboard-project")
  const segment = Buffer.from(project).toString("base64url")
  let feed: Server
  let feedRequests = 0
  let env: Record<string, string>
  let app: RunningApp | undefined

  beforeAll(async () => {
    mkdirSync(project, { recursive: true })
    writeFileSync(join(project, "README.md"), "# keyboard\n")
    // An installation last used with 1.1.50.
    mkdirSync(appDataDir(home), { recursive: true })
    writeFileSync(join(appDataDir(home), "default.dat"), JSON.stringify({ "highlights.v1": JSON.stringify({ version: "1.1.50" }) }))
    feed = createServer((request, response) => {
      if (request.url !== "/changelog.json") return void response.writeHead(404).end()
      feedRequests += 1
      response.writeHead(200, { "Content-Type": "application/json" }).end(JSON.stringify(FEED))
    })
    await new Promise<void>((resolve) => feed.listen(0, "127.0.0.1", resolve))
    const feedHost = `http://127.0.0.1:${(feed.address() as AddressInfo).port}`
    env = { FERNCAST_PORT: String(await freePort()), LARKSPAN_RELEASE_FEED: feedHost }
    app = await launchApp({ home, env })
  }, 60_000)

  afterAll(async () => {
    await app?.stop()
    await new Promise((resolve) => feed?.close(resolve))
    rmSync(root, { recursive: true, force: true })
  })

  it("shows the new release's notes after the update, pages with the arrows, and closes", async () => {
    const running = app!
    await waitOnPage(running, "return !!document.querySelector('[data-component=dialog-release-notes]')", 30_000)
    const title = () => running.session.execute<string>("return document.querySelector('[data-slot=release-notes-title]').textContent")
    expect(await title()).toBe("Shortcuts you choose")
    await screenshot(running, "commands-release-notes")
    await press(running, KEY.right)
    await waitOnPage(running, "return document.querySelector('[data-slot=release-notes-title]').textContent === 'One palette'")
    expect(await running.session.execute<number>("return document.querySelectorAll('[data-slot=release-notes-marker]').length")).toBe(2)
    await press(running, KEY.escape)
    await waitOnPage(running, "return !document.querySelector('[data-component=dialog-release-notes]')")
    await settle()
  }, 60_000)

  it("opens the palette with Ctrl+Shift+P on a session page and opens a session from it", async () => {
    const running = app!
    await serverCall(running, "GET", "/project/current", project)
    const session = await serverCall<{ id: string }>(running, "POST", "/session", project, { title: "Keyboard target" })
    await openProject(running, project, segment)

    await press(running, "p", KEY.control, KEY.shift)
    await waitOnPage(running, "return document.activeElement?.closest('[data-component=dialog-select-file]') !== null")
    await typeText(running, "Keyboard")
    const row = `[data-component=dialog-select-file] [data-slot=list-item][data-key="session:${project}:${session.id}"]`
    await waitOnPage(running, `return !!document.querySelector(args[0])`, 20_000, row)
    await screenshot(running, "commands-palette-session")
    await waitOnPage(running, `return document.querySelector(args[0])?.hasAttribute("data-active")`, 5_000, row)
    await press(running, KEY.enter)
    await waitOnPage(running, "return location.pathname === args[0]", 10_000, `/${segment}/session/${session.id}`)
    await waitOnPage(running, "return !document.querySelector('[data-component=dialog-select-file]')")
    await settle()
  }, 60_000)

  it("rebinds the palette in Settings; the new keys open it at once and after a relaunch", async () => {
    let running = app!
    await press(running, ",", KEY.control)
    await waitOnPage(running, "return !!document.querySelector('[data-component=dialog-settings]')")
    await screenshot(running, "commands-settings-general")
    await running.session.execute(
      "[...document.querySelectorAll('[data-component=dialog-settings] [role=tab]')].find((tab) => tab.textContent.includes('Shortcuts')).click()",
    )
    const palette = "[data-keybind-id='command.palette']"
    await waitOnPage(running, `return document.querySelector(args[0])?.textContent === "Ctrl+Shift+P"`, 10_000, palette)
    await running.session.execute("document.querySelector(args[0]).click()", palette)
    await waitOnPage(running, `return document.querySelector(args[0]).textContent === "Press keys"`, 5_000, palette)
    await press(running, "o", KEY.control, KEY.alt)
    await waitOnPage(running, `return document.querySelector(args[0]).textContent === "Ctrl+Alt+O"`, 5_000, palette)
    await screenshot(running, "commands-settings-shortcuts")
    await press(running, KEY.escape)
    await waitOnPage(running, "return !document.querySelector('[data-component=dialog-settings]')")
    await settle()

    await press(running, "o", KEY.control, KEY.alt)
    await waitOnPage(running, "return !!document.querySelector('[data-component=dialog-select-file]')")
    await press(running, KEY.escape)
    await waitOnPage(running, "return !document.querySelector('[data-component=dialog-select-file]')")

    // Let the settings reach their file, then start again on the same home.
    await new Promise((resolve) => setTimeout(resolve, 1_000))
    await running.stop()
    app = undefined
    const requestsBefore = feedRequests
    running = app = await launchApp({ home, env })
    await waitOnPage(running, "return !!document.querySelector('[data-component=app]')", 30_000)
    // The app shell opens the project shown last by itself; the home page shows only without it.
    await waitOnPage(
      running,
      "return location.pathname.startsWith('/' + args[0]) || !!document.querySelector('[data-slot=home-project]')",
      30_000,
      segment,
    )
    if (!(await running.session.execute<boolean>("return location.pathname.startsWith('/' + args[0])", segment)))
      await openProject(running, project, segment)
    await waitOnPage(running, "return !!document.querySelector('[data-component=session-page]')", 30_000)
    await press(running, "o", KEY.control, KEY.alt)
    await waitOnPage(running, "return !!document.querySelector('[data-component=dialog-select-file]')", 10_000)
    await screenshot(running, "commands-palette-after-relaunch")
    // The notes were marked seen: no second dialog, no second request.
    expect(await running.session.execute<boolean>("return !!document.querySelector('[data-component=dialog-release-notes]')")).toBe(false)
    expect(feedRequests).toBe(requestsBefore)
  }, 120_000)
})
