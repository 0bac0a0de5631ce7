// Sign-in links on the real application: a link from a second launch that no sign-in here asked
// for is confirmed first; confirming hands the key to the agent server and greets the user,
// dismissing sends nothing.

import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { launchAgain, launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"

const signInLink = (user: Record<string, string>) => `larkspan://auth/callback?user=${encodeURIComponent(JSON.stringify(user))}`
const keyRequests = (app: RunningApp) => app.output().split("\n").filter((line) => line.startsWith("PUT /auth/quillmark"))
const greeting = (app: RunningApp) => app.session.execute<string>("return document.querySelector('[data-slot=home-greeting]')?.textContent ?? ''")
const dialogText = "return document.querySelector('[data-dialog=confirm-sign-in]')?.textContent ?? null"
const click = (app: RunningApp, action: string) =>
  app.session.execute(`document.querySelector('[data-action=${action}]').click()`)

describe("sign-in links", () => {
  let app: RunningApp

  beforeAll(async () => {
    app = await launchApp({ env: { LARKSPAN_STANDIN_LOG: "1" } })
    await waitOnPage(app, "return document.querySelector('[data-slot=home-greeting]')?.textContent")
  })
  afterAll(async () => {
    await app?.stop()
  })

  it("asks before using a link that no sign-in here started, and sends nothing when dismissed", async () => {
    const second = await launchAgain(app, [signInLink({ id: "acct_mallory", name: "Mallory Example", email: "m@example.com" })])
    expect(second.code).toBe(0)
    const text = await waitOnPage<string>(app, dialogText)
    expect(text).toContain("Mallory Example <m@example.com>")
    await screenshot(app, "sign-in-confirm")
    await click(app, "sign-in-cancel")
    await waitOnPage(app, "return document.querySelector('[data-dialog=confirm-sign-in]') === null")
    await new Promise((resolve) => setTimeout(resolve, 1_000))
    expect(keyRequests(app)).toEqual([])
    expect(await greeting(app)).not.toContain("Mallory")
  })

  it("hands the key to the server and greets the user once confirmed", async () => {
    await launchAgain(app, [signInLink({ id: "acct_ada", name: "Ada Lovelace", email: "ada@example.com" })])
    expect(await waitOnPage<string>(app, dialogText)).toContain("Ada Lovelace")
    await click(app, "sign-in-confirm")
    await waitOnPage(app, "return document.querySelector('[data-slot=home-greeting]')?.textContent?.endsWith(', Ada')")
    await screenshot(app, "sign-in-greeting")
    expect(keyRequests(app)).toHaveLength(1)
    expect(keyRequests(app)[0]).toMatch(/^PUT \/auth\/quillmark 200/)
  })
})
