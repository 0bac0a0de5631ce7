// The chosen colour theme in the real application: after choosing "nord" and "dark", a relaunch
// paints the splash in Nord dark from the preload script's copy, and the live theme takes over
// once the application mounts.

import { mkdtempSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { freePort, launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"

const home = mkdtempSync(join(tmpdir(), "larkspan-e2e-theme-"))
let app: RunningApp | undefined

// Slow health answers keep the splash up long enough to be looked at.
async function launch(): Promise<RunningApp> {
  const port = await freePort()
  app = await launchApp({ home, env: { FERNCAST_PORT: String(port), LARKSPAN_STANDIN_HEALTH_FAIL_SECONDS: "2" } })
  return app
}

const interfaceShown = "return !!document.querySelector('[data-component=home] [data-slot=home-greeting]')"

interface Painted {
  splash: boolean
  theme?: string
  scheme?: string
  preload: boolean
  live: boolean
  background: string
}

const painted = `return {
  splash: !!document.querySelector('[data-component=splash]'),
  theme: document.documentElement.dataset.theme,
  scheme: document.documentElement.dataset.colorScheme,
  preload: !!document.getElementById('fc-theme-preload'),
  live: !!document.getElementById('fc-theme'),
  background: getComputedStyle(document.body).backgroundColor,
}`

/**
 * Stores a choice as the settings dialog will, and reloads so the Theme context reads it. The reload
 * waits for the script's answer: a page that navigates inside the driver's script never answers.
 */
async function choose(running: RunningApp, theme: string, scheme: string) {
  await running.session.execute(
    `localStorage.setItem("ferncast-theme-id", args[0]); localStorage.setItem("ferncast-color-scheme", args[1]); setTimeout(() => location.reload(), 50)`,
    theme,
    scheme,
  )
  await waitOnPage(running, `return document.documentElement.dataset.colorScheme === args[0] && !!document.getElementById('fc-theme')`, 20_000, scheme === "dark" ? "dark" : "light")
  await waitOnPage(running, interfaceShown)
}

afterAll(async () => {
  await app?.stop()
  rmSync(home, { recursive: true, force: true, maxRetries: 30, retryDelay: 100 })
})

describe("the chosen theme across a relaunch", () => {
  let nordDark: string

  beforeAll(async () => {
    const first = await launch()
    await waitOnPage(first, interfaceShown)
    await choose(first, "nord", "dark")
    nordDark = (await first.session.execute<Painted>(painted)).background
    await first.stop()
  }, 90_000)

  it("shows the splash in Nord dark from the first look, and hands over to the live theme", async () => {
    const running = await launch()
    const early = await waitOnPage<Painted | null>(running, `const p = (() => { ${painted} })(); return p.splash ? p : null`, 10_000)
    // The splash is in Nord dark from its first look: from the preload script's copy, or from the
    // live theme where that already took over (the Theme context mounts outside the server gate).
    expect(early).toMatchObject({ splash: true, theme: "nord", scheme: "dark", background: nordDark })
    expect(early!.preload || early!.live).toBe(true)
    await screenshot(running, "theme-splash-nord-dark")

    await waitOnPage(running, interfaceShown)
    const later = await running.session.execute<Painted>(painted)
    expect(later).toMatchObject({ splash: false, theme: "nord", scheme: "dark", preload: false, live: true, background: nordDark })
    await screenshot(running, "theme-home-nord-dark")
    await running.stop()
    app = undefined
  }, 60_000)

  it("does the same for the light scheme", async () => {
    const first = await launch()
    await waitOnPage(first, interfaceShown)
    await choose(first, "nord", "light")
    const nordLight = (await first.session.execute<Painted>(painted)).background
    expect(nordLight).not.toBe(nordDark)
    await first.stop()

    const running = await launch()
    const early = await waitOnPage<Painted | null>(running, `const p = (() => { ${painted} })(); return p.splash ? p : null`, 10_000)
    expect(early).toMatchObject({ theme: "nord", scheme: "light", background: nordLight })
    await screenshot(running, "theme-splash-nord-light")
    await waitOnPage(running, interfaceShown)
    await screenshot(running, "theme-home-nord-light")
    await running.stop()
    app = undefined
  }, 90_000)
})
