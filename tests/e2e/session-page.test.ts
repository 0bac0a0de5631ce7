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

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

let app: RunningApp
let url: string
let password: string
let directory: string
let segment: string
const ids = { first: "", second: "", parent: "" }

/** Calls the server from the page through the shell's fetch; answers the status and JSON body. */
function pageRequest<T>(method: string, path: string, body?: unknown): Promise<{ status: number; body: T }> {
  return app.session.execute(
    `const [url, method, directory, body, password] = args
    const response = await window.__PLATFORM__.http.fetch(url, {
      method,
      headers: {
        Authorization: "Basic " + btoa("ferncast:" + password),
        "Content-Type": "application/json",
        "x-ferncast-directory": directory,
      },
      body: body == null ? undefined : JSON.stringify(body),
    })
    return { status: response.status, body: await response.json().catch(() => null) }`,
    `${url}${path}`,
    method,
    directory,
    body,
    password,
  )
}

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

async function element(selector: string): Promise<string> {
  await waitOnPage(app, `return !!document.querySelector(args[0])`, 15_000, selector)
  const found = await app.session.command<Record<string, string>>("POST", "/element", { using: "css selector", value: selector })
  return found[ELEMENT]!
}

/** Clicks the element that matches, as the user would (real pointer events). */
async function click(selector: string) {
  await app.session.command("POST", `/element/${await element(selector)}/click`, {})
}

/** Clicks the menu item or button whose text is given. */
async function clickText(selector: string, text: string) {
  const marker = await waitOnPage<string>(
    app,
    `const found = [...document.querySelectorAll(args[0])].find((node) => node.textContent.trim() === args[1])
    if (!found) return null
    found.setAttribute("data-e2e-target", "")
    return "[data-e2e-target]"`,
    15_000,
    selector,
    text,
  )
  await click(marker)
  await app.session.execute(`document.querySelector("[data-e2e-target]")?.removeAttribute("data-e2e-target")`)
}

async function doubleClick(selector: string) {
  const origin = { [ELEMENT]: await element(selector) }
  await app.session.command("POST", "/actions", {
    actions: [
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pointerMove", origin, x: 0, y: 0 },
          { type: "pointerDown", button: 0 },
          { type: "pointerUp", button: 0 },
          { type: "pointerDown", button: 0 },
          { type: "pointerUp", button: 0 },
        ],
      },
    ],
  })
  await app.session.command("DELETE", "/actions")
}

async function type(text: string) {
  const keys = [...text].flatMap((key) => [
    { type: "keyDown", value: key },
    { type: "keyUp", value: key },
  ])
  await app.session.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: keys }] })
  await app.session.command("DELETE", "/actions")
}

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

    await doubleClick("[data-slot=session-timeline-title]")
    await waitOnPage(app, `return document.activeElement?.matches("[data-slot=session-timeline-title-input]")`)
    await type("Renamed from the page\uE007")
    await waitOnPage(app, `return document.querySelector("[data-slot=session-timeline-title]")?.textContent === "Renamed from the page"`)
    const stored = await pageRequest<Session>("GET", `/session/${ids.first}`)
    expect(stored.body.title).toBe("Renamed from the page")
    await screenshot(app, "session-page-renamed")
  }, 60_000)

  it("renames through the More menu: the editor opens when the menu has closed", async () => {
    await click('[data-component=session-timeline-header] [aria-label="More options"]')
    await clickText("[role=menuitem]", "Rename")
    await waitOnPage(app, `return document.activeElement?.matches("[data-slot=session-timeline-title-input]")`)
    await type("Say hello\uE007")
    await waitOnPage(app, `return document.querySelector("[data-slot=session-timeline-title]")?.textContent === "Say hello"`)
    expect((await pageRequest<Session>("GET", `/session/${ids.first}`)).body.title).toBe("Say hello")
  }, 60_000)

  it("answers a permission request from the dock", async () => {
    await startTurn(ids.first, "Edit with permission quick")
    await waitOnPage(app, `return !!document.querySelector("[data-permission]")`)
    await screenshot(app, "session-page-permission")
    await clickText("[data-permission] button", "Allow once")
    await waitOnPage(app, `return !document.querySelector("[data-permission]") && !!document.querySelector("[data-component=prompt-input]")`)
    await waitOnPage(app, `return document.querySelectorAll("[data-message-id]").length === 2`)
    const pending = await pageRequest<unknown[]>("GET", "/permission")
    expect(pending.body).toEqual([])
  }, 60_000)

  it("archives the session and lands on the next one", async () => {
    await click('[data-component=session-timeline-header] [aria-label="More options"]')
    await clickText("[role=menuitem]", "Archive")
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
    await click('[data-component=session-timeline-header] [aria-label="More options"]')
    await clickText("[role=menuitem]", "Delete")
    await waitOnPage(app, `return !!document.querySelector("[data-dialog=delete-session]")`)
    expect(await text("[data-dialog=delete-session] [data-slot=dialog-body] p")).toBe('Delete session "Look around with a subagent"?')
    await screenshot(app, "session-page-delete-dialog")
    await clickText("[data-dialog=delete-session] button", "Delete session")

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
    await click('[data-component=session-timeline-header] [aria-label="More options"]')
    await clickText("[role=menuitem]", "Delete")
    await clickText("[data-dialog=delete-session] button", "Delete session")

    await waitOnPage(app, `return [...document.querySelectorAll("[data-component=toast] [data-slot=toast-title]")].some((node) => node.textContent === "Failed to delete session")`)
    await waitOnPage(app, `return !document.querySelector("[data-dialog=delete-session]")`)
    expect(await app.session.execute("return location.pathname")).toBe(pagePath(kept))
    expect(await text("[data-slot=session-timeline-title]")).toBe("Keep me quick")
    expect((await pageRequest("GET", `/session/${kept}`)).status).toBe(200)
    await screenshot(app, "session-page-delete-refused")
  }, 60_000)
})
