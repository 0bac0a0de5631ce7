// The application's pages in the real window: the splash while the server starts, the home page
// with the server's projects, a project opening on its new-session view, and an invalid directory
// in the address going home with one toast.

import { mkdirSync, mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { freePort, launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"

/** Asks the server about a directory from the page, which makes a project of it. */
function touchProject(app: RunningApp, directory: string): Promise<unknown> {
  return app.session.execute(
    `const [directory] = args
    const server = document.querySelector("[data-component=app]").dataset.server
    const response = await window.__PLATFORM__.http.fetch(server + "/project/current", {
      headers: {
        Authorization: "Basic " + btoa("ferncast:" + window.__FERNCAST__.serverPassword),
        "x-ferncast-directory": directory,
      },
    })
    if (!response.ok) throw new Error("project/current: " + response.status)
    return await response.json()`,
    directory,
  )
}

/** Navigates inside the page, as a link in the application would. */
function goTo(app: RunningApp, path: string): Promise<unknown> {
  return app.session.execute(
    `history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`,
    path,
  )
}

const location = (app: RunningApp) => app.session.execute<string>("return location.pathname")

describe("routes and pages in the application", () => {
  let app: RunningApp
  const root = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-routes-")))
  const projects = ["alpha", "beta", "ferncast-gamma"].map((name) => join(root, name))

  beforeAll(async () => {
    for (const directory of projects) mkdirSync(directory)
    // Slow health answers keep the splash up long enough to be seen (the page itself takes a few
    // seconds to load on a busy machine).
    app = await launchApp({ env: { FERNCAST_PORT: String(await freePort()), LARKSPAN_STANDIN_HEALTH_FAIL_SECONDS: "10" } })
  }, 60_000)
  afterAll(async () => {
    await app?.stop()
    rmSync(root, { recursive: true, force: true })
  })

  it("shows the splash, then the home page, which lists the server's projects as they come", async () => {
    await waitOnPage(
      app,
      "const logo = document.querySelector('[data-component=splash] img[alt=Larkspan]'); return !!logo && logo.complete && logo.naturalWidth > 0",
      8_000,
    )
    await screenshot(app, "routes-splash")
    await waitOnPage(app, "return !!document.querySelector('[data-component=home] [data-slot=home-greeting]')")
    expect(await location(app)).toBe("/")
    expect(await app.session.execute<boolean>("return !!document.querySelector('[data-component=splash]')")).toBe(false)

    for (const directory of projects) {
      await touchProject(app, directory)
      await new Promise((r) => setTimeout(r, 20))
    }
    const rows = await waitOnPage<Array<{ name: string; path: string; directory: string }>>(
      app,
      `const rows = [...document.querySelectorAll("[data-slot=home-project]")]
      const mine = rows.filter((row) => args[0].includes(row.dataset.directory))
      return mine.length === args[0].length ? rows.map((row) => ({
        name: row.querySelector("[data-slot=home-project-name]").textContent,
        path: row.querySelector("[data-slot=home-project-path]").textContent,
        directory: row.dataset.directory,
      })) : null`,
      20_000,
      projects,
    )
    // Newest first (the server's own folder, listed from its start, comes after them).
    expect(rows.slice(0, 3).map((row) => row.directory)).toEqual([...projects].reverse())
    expect(rows[0]!.name).toBe("ferncast-gamma")
    await screenshot(app, "routes-home")
  })

  it("opens a recent project on its new-session view", async () => {
    const target = projects[1]!
    await app.session.execute(
      `document.querySelector('[data-slot=home-project][data-directory="' + args[0] + '"]').click()`,
      target,
    )
    const segment = Buffer.from(target).toString("base64url")
    await waitOnPage(app, `return location.pathname === "/${segment}/session"`, 10_000)
    const page = await waitOnPage<{ directory: string; session: string }>(
      app,
      `const page = document.querySelector("[data-component=session-page]")
      return page ? { directory: page.querySelector("[data-slot=session-page-directory]").textContent, session: page.dataset.session } : null`,
    )
    expect(page).toEqual({ directory: target, session: "new" })
    await screenshot(app, "routes-session")
  })

  it("goes home with one toast for an invalid directory in the address", async () => {
    const toasts = () =>
      app.session.execute<string[]>(
        `return [...document.querySelectorAll("[data-component=toast] [data-slot=toast-description]")].map((node) => node.textContent)`,
      )
    await goTo(app, "/not*a*directory/session")
    await waitOnPage(app, `return location.pathname === "/"`, 10_000)
    expect(await toasts()).toEqual(["Invalid directory in URL."])
    await screenshot(app, "routes-invalid-directory")

    // The same text again goes home without a second toast.
    await goTo(app, "/not*a*directory")
    await waitOnPage(app, `return location.pathname === "/"`, 10_000)
    expect(await toasts()).toEqual(["Invalid directory in URL."])
  })
})
