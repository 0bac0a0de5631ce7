// Tool calls and agent requests in the real application against the stand-in: every kind of tool
// row with its body, permissions and questions answered from the dock and from the timeline, and
// one answer per request even when the user clicks twice while the server is slow.

import { mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
import { type PageServer, pageRequest, startPrompt as sendPrompt } from "./page-server"
import { click, doubleClick } from "./input"

/** How long the stand-in holds every permission answer: long enough for a second click. */
const RESPOND_DELAY_MS = 1500

let app: RunningApp
let url: string
let password: string
let directory: string

const server = (): PageServer => ({ url, password, directory })
const request = <T>(method: string, path: string, body?: unknown) => pageRequest<T>(app, server(), method, path, body)
const startPrompt = (sessionID: string, text: string) => sendPrompt(app, server(), sessionID, text)

async function newSession(): Promise<string> {
  return (await request<{ id: string }>("POST", "/session", {})).id
}

async function openSession(sessionID: string) {
  const path = `/${Buffer.from(directory).toString("base64url")}/session/${sessionID}`
  await app.session.execute(`history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`, path)
  await waitOnPage(app, `return !!document.querySelector('[data-component=session-page][data-session="' + args[0] + '"]')`, 20_000, sessionID)
}

const idle = (sessionID: string) =>
  waitOnPage(
    app,
    `const store = window.__LARKSPAN_SYNC__.directory(args[0])
    return (store.message[args[1]] ?? []).some((m) => m.role === "assistant" && m.time.completed) &&
      (store.session_status[args[1]]?.type ?? "idle") === "idle"`,
    60_000,
    directory,
    sessionID,
  )

/** Opens the steps of the newest turn when they are closed. */
async function showSteps() {
  await waitOnPage(app, `return !!document.querySelector("[data-slot=session-turn-collapsible-trigger-content]")`)
  await app.session.execute(
    `const triggers = document.querySelectorAll("[data-slot=session-turn-collapsible-trigger-content]")
    const last = triggers[triggers.length - 1]
    if (last.getAttribute("aria-expanded") !== "true") last.click()`,
  )
  await waitOnPage(app, `return !!document.querySelector("[data-slot=session-turn-collapsible-content-inner]")`)
}

/** Marks the first element under `selector` whose text starts with `text`, and answers its selector. */
async function mark(selector: string, text: string): Promise<string> {
  return waitOnPage<string>(
    app,
    `document.querySelector("[data-e2e-target]")?.removeAttribute("data-e2e-target")
    const found = [...document.querySelectorAll(args[0])].find((node) => node.textContent.trim().startsWith(args[1]))
    if (!found) return null
    found.setAttribute("data-e2e-target", "")
    found.scrollIntoView({ block: "center" })
    return "[data-e2e-target]"`,
    15_000,
    selector,
    text,
  )
}

/** Clicks as the user would (real pointer events). */
const clickText = async (selector: string, text: string) => click(app, await mark(selector, text))
const doubleClickText = async (selector: string, text: string) => doubleClick(app, await mark(selector, text))

/** The texts of the elements that match, in document order. */
const texts = (selector: string) =>
  app.session.execute<string[]>(`return [...document.querySelectorAll(args[0])].map((node) => node.textContent.trim())`, selector)

/** Opens the body of the n-th row of a tool and scrolls it into view. */
async function openRow(tool: string, index = 0) {
  await app.session.execute(
    `const rows = document.querySelectorAll('[data-component=tool-part-wrapper][data-tool="' + args[0] + '"]')
    const target = rows[args[1]]
    target.scrollIntoView({ block: "start" })
    const trigger = target.querySelector("[data-component=tool-trigger]")
    if (trigger && trigger.getAttribute("aria-expanded") === "false") trigger.click()`,
    tool,
    index,
  )
  await app.session.execute("await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))")
}

/** A query inside the n-th row of a tool. */
const inRow = <T>(tool: string, index: number, script: string) =>
  app.session.execute<T>(
    `const rowElement = document.querySelectorAll('[data-component=tool-part-wrapper][data-tool="' + args[0] + '"]')[args[1]]
    ${script}`,
    tool,
    index,
  )

describe("tool rows and agent requests", () => {
  beforeAll(async () => {
    app = await launchApp({
      env: {
        LARKSPAN_STANDIN_CHUNK_MS: "1",
        LARKSPAN_STANDIN_LOG: "1",
        LARKSPAN_STANDIN_DELAY_OPERATION: "permission.respond",
        LARKSPAN_STANDIN_DELAY_MS: String(RESPOND_DELAY_MS),
      },
    })
    ;({ url, password } = await waitOnPage<{ url: string; password: string }>(
      app,
      `const main = document.querySelector("[data-component=app]")
      if (main?.dataset.connection !== "open") return null
      return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
    ))
    directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-tool-rows-")))
  }, 90_000)
  afterAll(async () => {
    await app?.stop()
    if (directory) rmSync(directory, { recursive: true, force: true })
  })

  it("draws every kind of tool call with its body", async () => {
    const id = await newSession()
    await openSession(id)
    await startPrompt(id, "quick alltools")
    await idle(id)
    await showSteps()
    await waitOnPage(app, `return document.querySelectorAll("[data-component=tool-part-wrapper]").length === 13`)

    // read: the labels and the loaded files (the number in the list is skipped).
    expect(await inRow<string[]>("read", 0, `return [...rowElement.querySelectorAll("[data-slot=basic-tool-tool-arg]")].map((n) => n.textContent)`)).toEqual([
      "offset=2",
      "limit=40",
    ])
    expect(await inRow<string[]>("read", 0, `return [...rowElement.querySelectorAll("[data-component=tool-loaded-file]")].map((n) => n.textContent.trim())`)).toEqual([
      "Loaded /larkspan-tools/pkg/__init__.py",
      "Loaded /larkspan-tools/README.md",
    ])
    await openRow("glob")
    await openRow("grep")
    await waitOnPage(app, `return !!document.querySelector('[data-tool=grep] [data-component=tool-output] pre, [data-tool=grep] [data-component=tool-output] code')`)
    // Listings are literal: "__init__.py" keeps its underscores and nothing becomes emphasis.
    expect(await inRow<string>("grep", 0, `return rowElement.querySelector("[data-component=tool-output]").textContent`)).toContain("__init__.py:")
    expect(await inRow<number>("glob", 0, `return rowElement.querySelectorAll("[data-component=tool-output] em, [data-component=tool-output] strong").length`)).toBe(0)
    await screenshot(app, "tool-rows-read-glob-grep")

    await openRow("webfetch")
    await waitOnPage(app, `return !!document.querySelector('[data-tool=webfetch] [data-component=tool-output] h1')`)
    await screenshot(app, "tool-rows-webfetch")

    await openRow("bash")
    await waitOnPage(app, `return !!document.querySelector('[data-tool=bash] [data-component=tool-output] pre')`)
    const bash = await inRow<{ blocks: number; text: string }>(
      "bash",
      0,
      `const output = rowElement.querySelector("[data-component=tool-output]")
      return { blocks: output.querySelectorAll("pre").length, text: output.querySelector("pre").textContent }`,
    )
    // One block holds everything: the fence in the output did not end it, and the colours are gone.
    expect(bash.blocks).toBe(1)
    expect(bash.text).toContain("```\nafter the fence: __init__.py and *.ts stay literal")
    expect(bash.text).not.toContain("\u001b")
    await screenshot(app, "tool-rows-bash")

    await openRow("edit", 0)
    await openRow("edit", 1)
    await waitOnPage(app, `return document.querySelectorAll('[data-tool=edit] [data-component=edit-content]').length === 2`)
    expect(await inRow<string[]>("edit", 1, `return [...rowElement.querySelectorAll("[data-slot=diagnostic]")].map((n) => n.textContent)`)).toEqual([
      'Error [6:24] "(" was not closed',
    ])
    await screenshot(app, "tool-rows-edit")

    await openRow("write")
    expect(await inRow<number>("write", 0, `return rowElement.querySelectorAll("[data-slot=diagnostic]").length`)).toBe(3)
    await waitOnPage(app, `return !!document.querySelector('[data-tool=write] [data-component=write-content]')`)
    await screenshot(app, "tool-rows-write")

    await openRow("apply_patch")
    expect(await inRow<string[]>("apply_patch", 0, `return [...rowElement.querySelectorAll("[data-slot=apply-patch-file-action]")].map((n) => n.dataset.type + ":" + n.textContent)`)).toEqual([
      "add:Created",
      "update:Patched",
      "move:Moved",
      "delete:Deleted",
    ])
    expect(await inRow<number>("apply_patch", 0, `return rowElement.querySelectorAll("[data-slot=apply-patch-file-diff]").length`)).toBe(3)
    await screenshot(app, "tool-rows-apply-patch")

    await openRow("todowrite")
    expect(await inRow<string>("todowrite", 0, `return rowElement.querySelector("[data-slot=basic-tool-tool-subtitle]").textContent`)).toBe("2/5")
    expect(await inRow<string>("docs_lookup", 0, `return rowElement.querySelector("[data-slot=basic-tool-tool-title]").textContent`)).toBe("docs_lookup")
    await screenshot(app, "tool-rows-todos-generic")

    expect(await texts("[data-slot=message-part-tool-error-title]")).toEqual(["File not found"])
    const messages = await texts("[data-slot=message-part-tool-error-message]")
    expect(messages[1]).toBe("The command could not be started by the sandbox runner: permission denied")
    await app.session.execute(`document.querySelectorAll("[data-component=tool-error]")[1].scrollIntoView({ block: "center" })`)
    await screenshot(app, "tool-rows-errors")
  }, 120_000)

  it("allows one edit from the dock and denies another, which then shows its error card", async () => {
    const id = await newSession()
    await openSession(id)
    await startPrompt(id, "quick permission")
    await waitOnPage(app, `return !!document.querySelector("[data-component=session-prompt-dock] [data-permission]")`)
    expect(await texts("[data-component=session-prompt-dock] [data-slot=basic-tool-tool-subtitle]")).toEqual(["edit"])
    expect(await texts("[data-component=session-prompt-dock] code")).toEqual(["larkspan-notes.md"])
    await screenshot(app, "dock-permission")
    await clickText("[data-component=session-prompt-dock] [data-slot=permission-actions] button", "Allow once")
    await idle(id)
    await waitOnPage(app, `return !document.querySelector("[data-component=session-prompt-dock] [data-permission]") && !!document.querySelector("[data-component=prompt-input]")`)

    await startPrompt(id, "quick permission")
    await waitOnPage(app, `return !!document.querySelector("[data-component=session-prompt-dock] [data-permission]")`)
    await clickText("[data-component=session-prompt-dock] [data-slot=permission-actions] button", "Deny")
    await idle(id)
    await showSteps()
    await waitOnPage(app, `return [...document.querySelectorAll("[data-slot=message-part-tool-error-message]")].some((n) => n.textContent.startsWith("The user rejected permission"))`)
    await app.session.execute(`document.querySelector("[data-component=tool-error]").scrollIntoView({ block: "center" })`)
    await screenshot(app, "dock-permission-denied")
  }, 90_000)

  it("answers one question and then two from the dock, and the turns end with the answers", async () => {
    const id = await newSession()
    await openSession(id)
    await startPrompt(id, "quick question")
    await waitOnPage(app, `return !!document.querySelector("[data-component=session-prompt-dock] [data-question]")`)
    expect(await texts("[data-component=session-prompt-dock] [data-component=prompt-input]")).toEqual([])
    await screenshot(app, "dock-question")
    await clickText("[data-component=session-prompt-dock] [data-slot=question-option]", "Thorough")
    await idle(id)

    await startPrompt(id, "quick questions")
    await waitOnPage(app, `return !!document.querySelector("[data-component=session-prompt-dock] [data-slot=question-tabs]")`)
    await clickText("[data-component=session-prompt-dock] [data-slot=question-option]", "Shell")
    await clickText("[data-component=session-prompt-dock] [data-slot=question-option]", "Types")
    await clickText("[data-component=session-prompt-dock] [data-slot=question-option]", "Units")
    await clickText("[data-component=session-prompt-dock] button", "Next")
    await waitOnPage(app, `return !!document.querySelector("[data-component=session-prompt-dock] [data-slot=question-review]")`)
    expect(await texts("[data-component=session-prompt-dock] [data-slot=review-value]")).toEqual(["Shell", "Types, Units"])
    await screenshot(app, "dock-questions-review")
    await clickText("[data-component=session-prompt-dock] [data-slot=question-actions] button", "Submit")
    await idle(id)
    await showSteps()
    await waitOnPage(app, `return [...document.querySelectorAll("[data-tool=question] [data-slot=basic-tool-tool-subtitle]")].some((n) => n.textContent === "2 answered")`)
    const answers = await texts("[data-tool=question] [data-slot=answer-text]")
    expect(answers.slice(-2)).toEqual(["Shell", "Types, Units"])
    await app.session.execute(`[...document.querySelectorAll("[data-tool=question]")].at(-1).scrollIntoView({ block: "center" })`)
    await screenshot(app, "dock-questions-answered")
  }, 90_000)

  it("shows a question and a permission at once, the question first, and no editor", async () => {
    const id = await newSession()
    await openSession(id)
    await startPrompt(id, "quick askboth")
    await waitOnPage(app, `return document.querySelectorAll("[data-component=session-prompt-dock] [data-component=tool-part-wrapper]").length === 2`)
    const order = await app.session.execute<string[]>(
      `return [...document.querySelectorAll("[data-component=session-prompt-dock] [data-component=tool-part-wrapper]")].map((n) => n.hasAttribute("data-question") ? "question" : "permission")`,
    )
    expect(order).toEqual(["question", "permission"])
    expect(await texts("[data-component=session-prompt-dock] [data-component=prompt-input]")).toEqual([])
    await screenshot(app, "dock-askboth")
    await clickText("[data-component=session-prompt-dock] [data-slot=question-option]", "main")
    await clickText("[data-component=session-prompt-dock] [data-slot=permission-actions] button", "Allow once")
    await idle(id)
    await waitOnPage(app, `return !!document.querySelector("[data-component=session-prompt-dock] [data-component=prompt-input]")`)
  }, 90_000)

  it("answers the sub-agent's permission in the task row", async () => {
    const id = await newSession()
    await openSession(id)
    await startPrompt(id, "quick childpermission")
    await waitOnPage(app, `return !!document.querySelector("[data-component=task-tool][data-waiting-permission] [data-slot=permission-actions]")`)
    expect(await texts("[data-component=task-tool] [data-slot=message-part-title-text]")).toEqual(["Edit"])
    await app.session.execute(`document.querySelector("[data-component=task-tool]").scrollIntoView({ block: "center" })`)
    await screenshot(app, "task-child-permission")
    await clickText("[data-component=task-tool] [data-slot=permission-actions] button", "Allow once")
    await idle(id)
    await showSteps()
    await waitOnPage(app, `return !!document.querySelector("[data-component=task-tool] [data-component=task-tools]")`)
    await screenshot(app, "task-child-done")
  }, 90_000)

  it("gives the editor back when another client answers the question", async () => {
    const id = await newSession()
    await openSession(id)
    await startPrompt(id, "quick question")
    await waitOnPage(app, `return !!document.querySelector("[data-component=session-prompt-dock] [data-question]")`)
    const pending = await request<Array<{ id: string; sessionID: string }>>("GET", "/question")
    const asked = pending.find((item) => item.sessionID === id)!
    await request("POST", `/question/${asked.id}/reply`, { answers: [["Quick"]] })
    await waitOnPage(app, `return !document.querySelector("[data-component=session-prompt-dock] [data-question]") && !!document.querySelector("[data-component=session-prompt-dock] [data-component=prompt-input]")`)
    await idle(id)
  }, 60_000)

  it("sends one permission answer for a double click while the server is slow", async () => {
    const id = await newSession()
    await openSession(id)
    await startPrompt(id, "quick permission")
    await waitOnPage(app, `return !!document.querySelector("[data-component=session-prompt-dock] [data-permission]")`)
    const asked = (await request<Array<{ id: string; sessionID: string }>>("GET", "/permission")).find((item) => item.sessionID === id)!
    const path = `/session/${id}/permissions/${asked.id}`
    await doubleClickText("[data-component=session-prompt-dock] [data-slot=permission-actions] button", "Allow once")
    await waitOnPage(app, `return [...document.querySelectorAll("[data-component=session-prompt-dock] [data-slot=permission-actions] button")].every((b) => b.disabled)`, 1000)
    await idle(id)
    await new Promise((resolve) => setTimeout(resolve, RESPOND_DELAY_MS))
    const answers = app.output().split("\n").filter((line) => line.includes(path))
    expect(answers, app.output().split("\n").filter((line) => line.includes("permission")).join("\n")).toHaveLength(1)
  }, 60_000)
})
