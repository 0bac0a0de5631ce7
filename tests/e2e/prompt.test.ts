// The prompt in the real application with the stand-in agent server: a person types, sends,
// watches the answer stream in and stops it; the optimistic turn is replaced by the server's
// without a duplicate; a request cut after the server had the message keeps the turn and does
// not bring the prompt back; an unsent draft survives a relaunch with the same home.

import { mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import type { MessageWithParts, Session } from "../../web/src/sdk"
import { launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
import { click, KEY, typeText } from "./input"
import { pageResponse } from "./page-server"

const EDITOR = "[data-component=prompt-input]"

let app: RunningApp
let url = ""
let password = ""
let home = ""
let directory = ""
let segment = ""

/** Calls the server for the test's project; answers the status and the JSON body. */
const pageRequest = <T>(method: string, path: string, body?: unknown) =>
  pageResponse<T>(app, { url, password, directory }, method, path, body)

const goTo = (path: string) =>
  app.session.execute(`history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`, path)
const pagePath = (sessionID: string) => `/${segment}/session/${sessionID}`
const editorText = () => app.session.execute<string>(`return document.querySelector(args[0])?.innerText ?? ""`, EDITOR)
const userTurns = () => app.session.execute<string[]>(`return [...document.querySelectorAll("[data-message-id]")].map((node) => node.dataset.messageId)`)
const toasts = () =>
  app.session.execute<string[]>(
    `return [...document.querySelectorAll("[data-component=toast]")].map((node) => node.textContent)`,
  )

async function start() {
  app = await launchApp({ home, env: { LARKSPAN_STANDIN_CHUNK_MS: "1" } })
  ;({ url, password } = await waitOnPage<{ url: string; password: string }>(
    app,
    `const main = document.querySelector("[data-component=app]")
    if (main?.dataset.connection !== "open") return null
    return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
  ))
}

async function openSession(id: string, reach: "click" | "focus") {
  await goTo(pagePath(id))
  await waitOnPage(app, `return !!document.querySelector(args[0])`, 20_000, EDITOR)
  // A toast of an earlier case may still cover part of the dock: then the editor is focused as
  // a person tabbing to it would.
  if (reach === "click") await click(app, EDITOR)
  else await app.session.execute(`document.querySelector(args[0]).focus()`, EDITOR)
  await waitOnPage(app, `return document.activeElement?.matches(args[0])`, 5_000, EDITOR)
}

describe("the prompt", () => {
  const ids = { main: "", draft: "" }

  beforeAll(async () => {
    home = mkdtempSync(join(tmpdir(), "larkspan-e2e-prompt-"))
    directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-prompt-")))
    segment = Buffer.from(directory).toString("base64url")
    await start()
    ids.main = (await pageRequest<Session>("POST", "/session", {})).body.id
    ids.draft = (await pageRequest<Session>("POST", "/session", {})).body.id
  }, 90_000)
  afterAll(async () => {
    await app?.stop()
    for (const folder of [home, directory]) if (folder) rmSync(folder, { recursive: true, force: true })
  })

  it("sends what was typed, streams the answer, and stops it: one turn, no duplicate", async () => {
    await openSession(ids.main, "click")
    await typeText(app, "slow long 64 tell me everything")
    expect(await editorText()).toBe("slow long 64 tell me everything")
    await screenshot(app, "prompt-typed")

    await typeText(app, KEY.enter)
    const [turn] = await waitOnPage<string[]>(app, `const ids = [...document.querySelectorAll("[data-message-id]")].map((n) => n.dataset.messageId); return ids.length === 1 && ids`, 10_000)
    expect(turn).toMatch(/^msg_[0-9a-f]{12}[0-9A-Za-z]{14}$/)
    expect((await editorText()).trim()).toBe("")
    await waitOnPage(app, `return document.querySelector("[data-action=prompt-submit]")?.getAttribute("aria-label") === "Stop"`, 10_000)
    await screenshot(app, "prompt-streaming")

    await typeText(app, KEY.escape)
    await waitOnPage(app, `return document.querySelector("[data-action=prompt-submit]")?.getAttribute("aria-label") === "Send"`, 15_000)
    const messages = (await pageRequest<MessageWithParts[]>("GET", `/session/${ids.main}/message`)).body
    expect(messages.filter((message) => message.info.role === "user").map((message) => message.info.id)).toEqual([turn])
    const assistant = messages.find((message) => message.info.role === "assistant")!
    expect(assistant.info).toMatchObject({ parentID: turn, error: { name: "MessageAbortedError" } })
    expect(await userTurns()).toEqual([turn])
    await screenshot(app, "prompt-stopped")
  }, 90_000)

  it("keeps the turn when the request is cut after the server had the message", async () => {
    await typeText(app, "quick hangup keep this turn" + KEY.enter)
    await waitOnPage(app, `return [...document.querySelectorAll("[data-component=toast]")].some((n) => n.textContent.includes("Failed to send prompt"))`, 15_000)
    const turns = await waitOnPage<string[]>(app, `const ids = [...document.querySelectorAll("[data-message-id]")].map((n) => n.dataset.messageId); return ids.length === 2 && ids`, 15_000)
    // The turn runs on at the server and its answer arrives; the prompt stays empty.
    await waitOnPage(app, `return document.querySelector("[data-action=prompt-submit]")?.getAttribute("aria-label") === "Send"`, 15_000)
    expect(await userTurns()).toEqual(turns)
    expect((await editorText()).trim()).toBe("")
    expect((await toasts()).filter((text) => text.includes("Failed to send prompt"))).toHaveLength(1)
    const messages = (await pageRequest<MessageWithParts[]>("GET", `/session/${ids.main}/message`)).body
    const answers = messages.filter((message) => (message.info as { parentID?: string }).parentID === turns[1])
    expect(answers).toHaveLength(1)
    await screenshot(app, "prompt-cut-after-confirmation")
  }, 60_000)

  it("keeps an unsent draft across a relaunch with the same home", async () => {
    await openSession(ids.draft, "focus")
    await typeText(app, "a draft for later")
    // Store writes are coalesced: give the record a moment to reach its file.
    await new Promise((resolve) => setTimeout(resolve, 1_500))
    await app.stop()
    await start()
    await goTo(pagePath(ids.draft))
    await waitOnPage(app, `return document.querySelector(args[0])?.innerText === "a draft for later"`, 20_000, EDITOR)
    await screenshot(app, "prompt-draft-after-relaunch")
  }, 120_000)
})
