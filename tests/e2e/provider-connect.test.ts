// Connecting providers in the real window against the stand-in: OAuth by code (read from the
// stand-in's sign-in page), OAuth by approval in the browser (the test visits the approve address),
// and a custom OpenAI-compatible provider written to the configuration.

import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
import { KEY, press, typeText } from "./input"
import { serverText } from "./page-server"


const click = (app: RunningApp, selector: string) =>
  app.session.execute("document.querySelector(args[0]).click()", selector)
const settle = () => new Promise((resolve) => setTimeout(resolve, 250))

/** Fills a kit text field as typing would. */
const fill = (app: RunningApp, name: string, value: string) =>
  app.session.execute(
    `const input = document.querySelector('input[name="' + args[0] + '"]')
    input.focus()
    input.value = args[1]
    input.dispatchEvent(new InputEvent("input", { bubbles: true }))`,
    name,
    value,
  )

describe("connecting providers in the application", () => {
  const root = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-providers-")))
  const project = join(root, "provider-project")
  const segment = Buffer.from(project).toString("base64url")
  let app: RunningApp

  beforeAll(async () => {
    mkdirSync(project, { recursive: true })
    writeFileSync(join(project, "README.md"), "# providers\n")
    app = await launchApp()
    await waitOnPage(app, "return !!document.querySelector('[data-component=app]')", 30_000)
    await serverText(app, "GET", "/project/current", project)
    const link = `[data-slot=home-project][data-directory="${project}"]`
    await waitOnPage(app, "return !!document.querySelector(args[0])", 30_000, link)
    await click(app, link)
    await waitOnPage(app, "return location.pathname === args[0]", 10_000, `/${segment}/session`)
    await waitOnPage(app, "return !!document.querySelector('[data-component=session-page]')", 30_000)
  }, 90_000)

  afterAll(async () => {
    await app?.stop()
    rmSync(root, { recursive: true, force: true })
  })

  /** The palette's "Connect provider", then a row of the provider list. */
  async function openConnect(row: string) {
    await press(app, "p", KEY.control, KEY.shift)
    await waitOnPage(app, "return document.activeElement?.closest('[data-component=dialog-select-file]') !== null")
    await typeText(app, "Connect provider")
    await waitOnPage(app, "return [...document.querySelectorAll('[data-slot=list-item]')].some((item) => item.textContent.includes('Connect provider') && item.hasAttribute('data-active'))", 10_000)
    await press(app, KEY.enter)
    const selector = `[data-dialog=select-provider] [data-slot=list-item][data-key="${row}"]`
    await waitOnPage(app, "return !!document.querySelector(args[0])", 10_000, selector)
    await click(app, selector)
  }

  async function chooseMethod(label: string) {
    await waitOnPage(app, "return !!document.querySelector('[data-slot=connect-provider-methods]')", 10_000)
    await app.session.execute(
      "[...document.querySelectorAll('[data-slot=connect-provider-methods] [data-slot=list-item]')].find((item) => item.textContent.includes(args[0])).click()",
      label,
    )
  }

  const connectedToast = (name: string) =>
    waitOnPage(app, "return document.body.textContent.includes(args[0])", 15_000, `${name} connected`)

  it("connects by code: the code from the stand-in's page, a wrong code first", async () => {
    await openConnect("quillmark")
    await chooseMethod("Sign in with Quillmark")
    await waitOnPage(app, "return !!document.querySelector('[data-slot=connect-provider-oauth-code]')", 10_000)
    await screenshot(app, "provider-connect-code")
    await fill(app, "code", "WRONG-CODE")
    await click(app, "[data-slot=connect-provider-oauth-code] button[type=submit]")
    await waitOnPage(app, "return document.querySelector('[data-slot=connect-provider-oauth-code]').textContent.includes('Invalid authorization code')", 10_000)
    const page = await serverText(app, "GET", "/__standin/oauth/quillmark?method=1", project)
    const code = /<code id="code">([^<]+)<\/code>/.exec(page)![1]!
    await fill(app, "code", code)
    await click(app, "[data-slot=connect-provider-oauth-code] button[type=submit]")
    await connectedToast("Quillmark")
    await screenshot(app, "provider-connect-code-done")
    await settle()
  }, 60_000)

  it("connects by approval: the confirmation code shows while the stand-in waits for the approve address", async () => {
    await openConnect("quillmark")
    await chooseMethod("Sign in on another device")
    await waitOnPage(app, "return !!document.querySelector('[data-slot=connect-provider-oauth-auto]')", 10_000)
    const shown = await app.session.execute<string>("return document.querySelector('input[name=confirmationCode]').value")
    expect(shown).toMatch(/^LARK-QUIL-\d+$/)
    await screenshot(app, "provider-connect-auto")
    await serverText(app, "GET", "/__standin/oauth/quillmark/approve", project)
    await connectedToast("Quillmark")
    await settle()
  }, 60_000)

  it("adds a custom provider, which the server then lists", async () => {
    await openConnect("_custom")
    await waitOnPage(app, "return !!document.querySelector('[data-dialog=custom-provider] input[name=providerID]')", 10_000)
    await fill(app, "providerID", "local-llm")
    await fill(app, "name", "Local LLM")
    await fill(app, "baseURL", "http://127.0.0.1:9/v1")
    await fill(app, "model-id-0", "small")
    await fill(app, "model-name-0", "Small")
    await screenshot(app, "provider-custom-form")
    await click(app, "[data-slot=custom-provider-form] button[type=submit]")
    await connectedToast("Local LLM")
    const list = JSON.parse(await serverText(app, "GET", "/provider", project)) as { all: Array<{ id: string }> }
    expect(list.all.map((provider) => provider.id)).toContain("local-llm")
  }, 60_000)
})
