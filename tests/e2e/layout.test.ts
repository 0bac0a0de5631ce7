// The window's arrangement across a restart: a project opened from the home page gets a colour,
// which the server stores with the project and which stays the same after a relaunch.

import { mkdirSync, mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { freePort, launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
import { serverCall } from "./page-server"

const COLOURS = ["pink", "mint", "orange", "purple", "cyan", "lime"]

async function storedColour(app: RunningApp, directory: string): Promise<string | undefined> {
  const projects = await serverCall<Array<{ worktree: string; icon?: { color?: string } }>>(app, "GET", "/project")
  return projects.find((project) => project.worktree === directory)?.icon?.color
}

describe("layout state in the application", () => {
  const root = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-layout-")))
  const home = join(root, "home")
  const project = join(root, "painted")
  let app: RunningApp | undefined
  let port: number

  beforeAll(async () => {
    mkdirSync(home)
    mkdirSync(project)
    port = await freePort()
    app = await launchApp({ home, env: { FERNCAST_PORT: String(port) } })
  }, 60_000)
  afterAll(async () => {
    await app?.stop()
    rmSync(root, { recursive: true, force: true })
  })

  it("gives a project opened from the home page a colour that the server keeps across a relaunch", async () => {
    let running = app!
    await waitOnPage(running, "return !!document.querySelector('[data-component=home] [data-slot=home-greeting]')")
    await serverCall(running, "GET", "/project/current", project)
    await waitOnPage(running, `return !!document.querySelector('[data-slot=home-project][data-directory="' + args[0] + '"]')`, 20_000, project)
    await running.session.execute(
      `document.querySelector('[data-slot=home-project][data-directory="' + args[0] + '"]').click()`,
      project,
    )
    const segment = Buffer.from(project).toString("base64url")
    await waitOnPage(running, `return location.pathname === "/${segment}/session"`, 10_000)

    const deadline = Date.now() + 20_000
    let colour: string | undefined
    while (!colour && Date.now() < deadline) {
      colour = await storedColour(running, project)
      if (!colour) await new Promise((r) => setTimeout(r, 200))
    }
    expect(COLOURS).toContain(colour)

    await running.stop()
    app = undefined
    running = app = await launchApp({ home, env: { FERNCAST_PORT: String(port) } })
    await waitOnPage(running, "return !!document.querySelector('[data-component=app]')", 30_000)
    // Time for a second colour to be sent, were the first one not taken as the project's own.
    await new Promise((r) => setTimeout(r, 2_000))
    expect(await storedColour(running, project)).toBe(colour)
    await screenshot(running, "layout-relaunch")
  }, 120_000)
})
