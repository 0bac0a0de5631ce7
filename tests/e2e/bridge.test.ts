// The desktop bridge on the real application: the start-up gate against the stand-in server,
// the error page when the agent program fails, deep links from a second launch, and zoom keys.

import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { freePort, launchAgain, launchApp, pressWithControl, type RunningApp, screenshot } from "./harness"

/** Polls a page expression until it answers something truthy. */
async function waitFor<T>(app: RunningApp, script: string, timeoutMs = 20_000): Promise<T> {
  const deadline = Date.now() + timeoutMs
  let last: T | undefined
  while (Date.now() < deadline) {
    last = await app.session.execute<T>(script)
    if (last) return last
    await new Promise((r) => setTimeout(r, 100))
  }
  throw new Error(`timed out waiting for: ${script}\nlast answer: ${JSON.stringify(last)}\n${app.output()}`)
}

describe("start-up with the stand-in server", () => {
  let app: RunningApp
  let port: number

  beforeAll(async () => {
    port = await freePort()
    // Slow health answers keep the splash up long enough to be seen, also when the page itself
    // takes a few seconds to load on a busy machine.
    app = await launchApp({ env: { FERNCAST_PORT: String(port), LARKSPAN_STANDIN_HEALTH_FAIL_SECONDS: "8" } })
  })
  afterAll(async () => {
    await app?.stop()
  })

  it("shows the splash, then opens the gate with the server's address", async () => {
    expect(await waitFor<boolean>(app, "return !!document.querySelector('[data-component=splash]')", 5_000)).toBe(true)
    const url = await waitFor<string>(
      app,
      "return document.querySelector('[data-component=app]')?.dataset.server ?? null",
    )
    expect(url).toBe(`http://127.0.0.1:${port}`)
    const state = await app.session.execute<{ splash: boolean; password: unknown }>(`return {
      splash: !!document.querySelector('[data-component=splash]'),
      password: typeof window.__FERNCAST__?.serverPassword }`)
    expect(state).toEqual({ splash: false, password: "string" })
  })

  it("reaches the started server with its credentials through the bridge's fetch", async () => {
    const status = await app.session.execute<number[]>(`
      const headers = { Authorization: "Basic " + btoa("ferncast:" + window.__FERNCAST__.serverPassword) }
      const url = args[0] + "/global/health"
      const withAuth = await window.__PLATFORM__.http.fetch(url, { headers })
      const without = await window.__PLATFORM__.http.fetch(url)
      return [withAuth.status, without.status]`, `http://127.0.0.1:${port}`)
    expect(status).toEqual([200, 401])
  })

  it("passes a second launch's deep link to the page once", async () => {
    await app.session.execute(`
      window.__e2eLinks = []
      window.addEventListener("larkspan:deep-link", (e) => window.__e2eLinks.push(e.detail.urls))`)
    const second = await launchAgain(app, ["larkspan://open-project?directory=%2Ftmp"])
    expect(second.code).toBe(0)
    await waitFor(app, "return window.__e2eLinks.length > 0")
    await new Promise((r) => setTimeout(r, 2_500)) // the start-up poll and the plug-in's list come later
    const result = await app.session.execute<{ events: string[][]; queued: string[] }>(
      "return { events: window.__e2eLinks, queued: window.__FERNCAST__.deepLinks }",
    )
    expect(result).toEqual({
      events: [["larkspan://open-project?directory=%2Ftmp"]],
      queued: ["larkspan://open-project?directory=%2Ftmp"],
    })
  })

  it("changes the zoom with the zoom keys", async () => {
    // Zooming in leaves fewer CSS pixels across the same window.
    const before = await app.session.execute<number>("return window.innerWidth")
    await pressWithControl(app.session, "=")
    await waitFor(app, `return window.innerWidth < ${before}`, 5_000)
    await pressWithControl(app.session, "0")
    await waitFor(app, `return window.innerWidth === ${before}`, 5_000)
  })
})

describe("start-up with a broken agent program", () => {
  let app: RunningApp

  beforeAll(async () => {
    app = await launchApp({
      env: {
        FERNCAST_PORT: String(await freePort()),
        LARKSPAN_STANDIN_EXIT_STATUS: "3",
        LARKSPAN_STANDIN_EXIT_MESSAGE: "stand-in refused to start",
      },
    })
  })
  afterAll(async () => {
    await app?.stop()
  })

  // The shell gives the server its whole start-up time (30 s) before it reports the failure.
  it("shows the error page with the shell's error text and the program's log", { timeout: 90_000 }, async () => {
    const text = await waitFor<string>(
      app,
      "return document.querySelector('[data-component=error-page] textarea')?.value ?? null",
      60_000,
    )
    expect(text).toContain("Failed to spawn Ferncast Server. Logs:")
    expect(text).toContain("stand-in refused to start")
    const page = await app.session.execute<{ actions: string[]; version: string | null }>(`
      const page = document.querySelector("[data-component=error-page]")
      return {
        actions: [...page.querySelectorAll("[data-action]")].map((button) => button.dataset.action),
        version: page.querySelector("[data-slot=error-page-version]")?.textContent ?? null,
      }`)
    expect(page.actions).toEqual(["restart", "check-updates"])
    expect(page.version).toMatch(/^Version: \d+\.\d+\.\d+/)
    await screenshot(app, "error-page")
  })
})
