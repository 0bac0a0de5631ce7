// The session page in the real application with the stand-in agent server: a session made by a
// scripted turn is renamed from its title, answers a permission request from the dock, is
// archived and the page lands on the next session; a session with a sub-agent session is
// deleted through the More menu and its dialog, and the server no longer has either.

import { mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import type { Session } from "../../web/src/sdk"
import { launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
import { click, clickText, doubleClick, typeText } from "./input"
import { pageResponse } from "./page-server"

let app: RunningApp
let url: string
let password: string
let directory: string
let segment: string
const ids = { first: "", second: "", parent: "" }

/** Calls the server for the test's project; answers the status and the JSON body. */
const pageRequest = <T>(method: string, path: string, body?: unknown) =>
  pageResponse<T>(app, { url, password, directory }, method, path, body)

async function createSession(): Promise<string> {
  const { body } = await pageRequest<Session>("POST", "/session", {})
  return body.id
}

/** Runs a scripted turn to its end. */
async function runTurn(sessionID: string, text: string) {
  await pageRequest("POST", `/session/${sessionID}/message`, { parts: [{ type: "text", text }] })
}

/** Starts a turn without waiting for it (it waits on a permission answer). */
function startTurn(sessionID: string, text: string) {
  return app.session.execute(
    `const [url, directory, password, text] = args
    window.__PLATFORM__.http.fetch(url, {
      method: "POST",
      headers: { Authorization: "Basic " + btoa("ferncast:" + password), "Content-Type": "application/json", "x-ferncast-directory": directory },
      body: JSON.stringify({ parts: [{ type: "text", text }] }),
    }).catch(() => {})
    return true`,
    `${url}/session/${sessionID}/message`,
    directory,
    password,
    text,
  )
}

const goTo = (path: string) =>
  app.session.execute(`history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`, path)
const pagePath = (sessionID: string) => `/${segment}/session/${sessionID}`
const waitForPath = (path: string) => waitOnPage(app, `return location.pathname === args[0]`, 15_000, path)

const text = (selector: string) => app.session.execute<string | null>(`return document.querySelector(args[0])?.textContent ?? null`, selector)

/** Starts the application and waits for its connection to the agent server. */
async function start(env: Record<string, string>) {
  app = await launchApp({ env: { LARKSPAN_STANDIN_CHUNK_MS: "1", ...env } })
  ;({ url, password } = await waitOnPage<{ url: string; password: string }>(
    app,
    `const main = document.querySelector("[data-component=app]")
    if (main?.dataset.connection !== "open") return null
    return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
  ))
  directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-session-page-")))
  segment = Buffer.from(directory).toString("base64url")
}

async function stop() {
  await app?.stop()
  if (directory) rmSync(directory, { recursive: true, force: true })
}

describe("the session page", () => {
  beforeAll(async () => {
    await start({})
    ids.first = await createSession()
    ids.second = await createSession()
    ids.parent = await createSession()
    await runTurn(ids.first, "Say hello quick")
    await runTurn(ids.second, "Another one quick")
    await runTurn(ids.parent, "Look around with a subagent")
  }, 90_000)
  afterAll(stop)

  it("renames a session by double-clicking its title", async () => {
    await goTo(pagePath(ids.first))
    await waitOnPage(app, `return document.querySelector("[data-slot=session-timeline-title]")?.textContent === "Say hello quick"`)
    await waitOnPage(app, `return document.querySelectorAll("[data-message-id]").length === 1`)
    await app.session.execute("await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))")
    await screenshot(app, "session-page-opened")

    await doubleClick(app, "[data-slot=session-timeline-title]")
    await waitOnPage(app, `return document.activeElement?.matches("[data-slot=session-timeline-title-input]")`)
    await typeText(app, "Renamed from the page\uE007")
    await waitOnPage(app, `return document.querySelector("[data-slot=session-timeline-title]")?.textContent === "Renamed from the page"`)
    const stored = await pageRequest<Session>("GET", `/session/${ids.first}`)
    expect(stored.body.title).toBe("Renamed from the page")
    await screenshot(app, "session-page-renamed")
  }, 60_000)

  it("renames through the More menu: the editor opens when the menu has closed", async () => {
    await click(app, '[data-component=session-timeline-header] [aria-label="More options"]')
    await clickText(app, "[role=menuitem]", "Rename")
    await waitOnPage(app, `return document.activeElement?.matches("[data-slot=session-timeline-title-input]")`)
    await typeText(app, "Say hello\uE007")
    await waitOnPage(app, `return document.querySelector("[data-slot=session-timeline-title]")?.textContent === "Say hello"`)
    expect((await pageRequest<Session>("GET", `/session/${ids.first}`)).body.title).toBe("Say hello")
  }, 60_000)

  it("answers a permission request from the dock", async () => {
    await startTurn(ids.first, "Edit with permission quick")
    await waitOnPage(app, `return !!document.querySelector("[data-permission]")`)
    await screenshot(app, "session-page-permission")
    await clickText(app, "[data-permission] button", "Allow once")
    await waitOnPage(app, `return !document.querySelector("[data-permission]") && !!document.querySelector("[data-component=prompt-input]")`)
    await waitOnPage(app, `return document.querySelectorAll("[data-message-id]").length === 2`)
    const pending = await pageRequest<unknown[]>("GET", "/permission")
    expect(pending.body).toEqual([])
  }, 60_000)

  it("archives the session and lands on the next one", async () => {
    await click(app, '[data-component=session-timeline-header] [aria-label="More options"]')
    await clickText(app, "[role=menuitem]", "Archive")
    await waitForPath(pagePath(ids.second))
    await waitOnPage(app, `return document.querySelector("[data-slot=session-timeline-title]")?.textContent === "Another one quick"`)
    const archived = await pageRequest<Session>("GET", `/session/${ids.first}`)
    expect(archived.body.time.archived).toBeGreaterThan(0)
    await screenshot(app, "session-page-archived")
  }, 60_000)

  it("deletes a session with its sub-agent session through the dialog", async () => {
    const before = await pageRequest<Session[]>("GET", "/session")
    const children = before.body.filter((session) => session.parentID === ids.parent)
    expect(children.length).toBeGreaterThan(0)
    await goTo(pagePath(ids.parent))
    await waitOnPage(app, `return document.querySelector("[data-slot=session-timeline-title]")?.textContent?.includes("subagent")`)
    await click(app, '[data-component=session-timeline-header] [aria-label="More options"]')
    await clickText(app, "[role=menuitem]", "Delete")
    await waitOnPage(app, `return !!document.querySelector("[data-dialog=delete-session]")`)
    expect(await text("[data-dialog=delete-session] [data-slot=dialog-body] p")).toBe('Delete session "Look around with a subagent"?')
    await screenshot(app, "session-page-delete-dialog")
    await clickText(app, "[data-dialog=delete-session] button", "Delete session")

    // The only other open root session is the one before it (the first was archived).
    await waitForPath(pagePath(ids.second))
    for (const id of [ids.parent, ...children.map((child) => child.id)]) {
      expect((await pageRequest("GET", `/session/${id}`)).status).toBe(404)
    }
    const listed = await pageRequest<Session[]>("GET", "/session")
    expect(listed.body.map((session) => session.id)).not.toContain(ids.parent)
    await screenshot(app, "session-page-deleted")
  }, 60_000)
})

describe("a delete that the server refuses with a false answer", () => {
  beforeAll(() => start({ LARKSPAN_STANDIN_FALSE_OPERATION: "session.delete" }), 60_000)
  afterAll(stop)

  it("shows the failure and keeps the session, and the page stays on it", async () => {
    const kept = await createSession()
    await runTurn(kept, "Keep me quick")
    await goTo(pagePath(kept))
    await waitOnPage(app, `return document.querySelector("[data-slot=session-timeline-title]")?.textContent === "Keep me quick"`)
    await click(app, '[data-component=session-timeline-header] [aria-label="More options"]')
    await clickText(app, "[role=menuitem]", "Delete")
    await clickText(app, "[data-dialog=delete-session] button", "Delete session")

    await waitOnPage(app, `return [...document.querySelectorAll("[data-component=toast] [data-slot=toast-title]")].some((node) => node.textContent === "Failed to delete session")`)
    await waitOnPage(app, `return !document.querySelector("[data-dialog=delete-session]")`)
    expect(await app.session.execute("return location.pathname")).toBe(pagePath(kept))
    expect(await text("[data-slot=session-timeline-title]")).toBe("Keep me quick")
    expect((await pageRequest("GET", `/session/${kept}`)).status).toBe(200)
    await screenshot(app, "session-page-delete-refused")
  }, 60_000)
})
