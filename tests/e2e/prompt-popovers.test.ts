// The prompt's popovers in the real application with the stand-in agent server: "@" finds a
// project file through the server's search and puts a pill for it in the prompt; "/review"
// chosen from the command list is sent as the server's command and runs.

import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import type { MessageWithParts, Session } from "../../web/src/sdk"
import { launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
import { click, KEY, typeText } from "./input"
import { pageResponse } from "./page-server"

const EDITOR = "[data-component=prompt-input]"
const POPOVER = "[data-component=prompt-popover]"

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
const editorText = () => app.session.execute<string>(`return document.querySelector(args[0])?.innerText ?? ""`, EDITOR)
const activeKey = () =>
  app.session.execute<string | null>(`return document.querySelector(args[0] + " [data-active]")?.dataset.key ?? null`, POPOVER)

async function openSession(id: string) {
  await goTo(`/${segment}/session/${id}`)
  await waitOnPage(app, `return !!document.querySelector(args[0])`, 20_000, EDITOR)
  await click(app, EDITOR)
  await waitOnPage(app, `return document.activeElement?.matches(args[0])`, 5_000, EDITOR)
}

describe("the prompt's popovers", () => {
  const ids = { mention: "", command: "" }

  beforeAll(async () => {
    home = mkdtempSync(join(tmpdir(), "larkspan-e2e-popovers-"))
    directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-popovers-")))
    mkdirSync(join(directory, "src", "parser"), { recursive: true })
    writeFileSync(join(directory, "src", "parser", "tokenizer.ts"), "export const tokens = []\n")
    writeFileSync(join(directory, "src", "main.ts"), "console.log('main')\n")
    writeFileSync(join(directory, "README.md"), "# Project\n")
    segment = Buffer.from(directory).toString("base64url")
    app = await launchApp({ home, env: { LARKSPAN_STANDIN_CHUNK_MS: "1" } })
    ;({ url, password } = await waitOnPage<{ url: string; password: string }>(
      app,
      `const main = document.querySelector("[data-component=app]")
      if (main?.dataset.connection !== "open") return null
      return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
    ))
    ids.mention = (await pageRequest<Session>("POST", "/session", {})).body.id
    ids.command = (await pageRequest<Session>("POST", "/session", {})).body.id
  }, 90_000)
  afterAll(async () => {
    await app?.stop()
    for (const folder of [home, directory]) if (folder) rmSync(folder, { recursive: true, force: true })
  })

  it("'@' finds a project file and inserts a pill for it in place of the query", async () => {
    await openSession(ids.mention)
    await typeText(app, "explain @tokeniz")
    await waitOnPage(app, `return document.querySelector(args[0])?.dataset.key === "file:src/parser/tokenizer.ts"`, 15_000, `${POPOVER} [data-active]`)
    const keys = await app.session.execute<string[]>(`return [...document.querySelectorAll(args[0] + " [data-key]")].map((row) => row.dataset.key)`, POPOVER)
    expect(keys.length).toBeLessThanOrEqual(10)
    expect(keys).not.toContain("agent:summarize")
    await screenshot(app, "prompt-popover-at")

    await typeText(app, KEY.tab)
    await waitOnPage(app, `return !document.querySelector(args[0])`, 5_000, POPOVER)
    const pill = await app.session.execute<{ path: string; text: string } | null>(
      `const pill = document.querySelector(args[0] + " [data-type=file]"); return pill && { path: pill.dataset.path, text: pill.textContent }`,
      EDITOR,
    )
    expect(pill).toEqual({ path: "src/parser/tokenizer.ts", text: "@src/parser/tokenizer.ts" })
    await typeText(app, "please")
    expect((await editorText()).replace(/\u00a0/g, " ")).toBe("explain @src/parser/tokenizer.ts please")
    await screenshot(app, "prompt-popover-at-pill")
  }, 60_000)

  it("'/review' chosen from the command list runs the server's command", async () => {
    await openSession(ids.command)
    await typeText(app, "/")
    await waitOnPage(app, `return document.querySelectorAll(args[0] + " [data-slot=prompt-slash-badge]").length >= 2`, 15_000, POPOVER)
    const badges = await app.session.execute<Record<string, string>>(
      `return Object.fromEntries([...document.querySelectorAll(args[0] + " [data-key]")].map((row) => [row.dataset.key, row.querySelector("[data-slot=prompt-slash-badge]")?.textContent ?? ""]))`,
      POPOVER,
    )
    expect(badges).toMatchObject({ "custom.review": "", "custom.changelog": "skill", "custom.issues": "mcp" })
    await screenshot(app, "prompt-popover-slash")

    await typeText(app, "rev")
    await waitOnPage(app, `return document.querySelector(args[0] + " [data-active]")?.dataset.key === "custom.review"`, 10_000, POPOVER)
    expect(await activeKey()).toBe("custom.review")
    await typeText(app, KEY.tab)
    await waitOnPage(app, `return document.querySelector(args[0])?.innerText.replace(/\\u00a0/g, " ") === "/review "`, 5_000, EDITOR)
    await typeText(app, "the parser" + KEY.enter)
    await waitOnPage(app, `return document.querySelectorAll("[data-message-id]").length >= 1`, 15_000)
    await waitOnPage(app, `return document.querySelector("[data-action=prompt-submit]")?.getAttribute("aria-label") === "Send"`, 20_000)
    const messages = (await pageRequest<MessageWithParts[]>("GET", `/session/${ids.command}/message`)).body
    const user = messages.find((message) => message.info.role === "user")!
    const text = user.parts.map((part) => (part as { text?: string }).text ?? "").join("")
    expect(text).toContain("Review the uncommitted changes. the parser")
    expect(messages.some((message) => message.info.role === "assistant")).toBe(true)
    await screenshot(app, "prompt-popover-slash-ran")
  }, 60_000)
})
