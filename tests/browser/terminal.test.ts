// The terminal panel in Chromium against the real stand-in: typing reaches a real shell, Ctrl+C
// stops a flood promptly, a remounted view restores its screen without writing the replay twice,
// a cut socket gets a new PTY (the old one removed), an exited shell closes its tab, and tabs
// reorder by dragging.

import { mkdirSync, mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import type { Page } from "playwright-core"
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest"
import { type Standin, startStandin } from "../sidecar/standin"
import { type FixturePage, openFixturePage, useChromium } from "./fixture-page"

const chromium = useChromium()
const project = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-terminal-browser-")))
// The shells start in a home of their own: the machine's start-up files (which may wait on locks of
// their own, or print) are not the test's, and a shell cut off mid-start must not leave them locked.
const shellEnv = () => ({ HOME: join(project, "home") })

beforeAll(() => {
  mkdirSync(join(project, "work"), { recursive: true })
  mkdirSync(join(project, "home"), { recursive: true })
})
afterAll(() => {
  rmSync(project, { recursive: true, force: true })
})

async function openPage(standin: Standin): Promise<FixturePage> {
  const password = standin.authorization.replace(/^Basic /, "")
  const decoded = Buffer.from(password, "base64").toString().split(":")[1]!
  const url = new URL(inject("terminalUrl"))
  url.search = new URLSearchParams({ server: standin.baseUrl, password: decoded, directory: join(project, "work") }).toString()
  const opened = await openFixturePage(chromium(), url.href)
  await opened.page.getByTestId("terminal-ready").filter({ hasText: "ready" }).waitFor()
  return opened
}

const screen = (page: Page) => page.locator("#terminal-panel .xterm-rows").first().innerText()
const ids = (page: Page) => page.evaluate(() => window.terminalFixture.ids())

async function waitForScreen(page: Page, pattern: RegExp, timeout = 10_000): Promise<string> {
  const deadline = Date.now() + timeout
  let text = ""
  while (Date.now() < deadline) {
    text = await screen(page).catch(() => "")
    if (pattern.test(text)) return text
    await page.waitForTimeout(100)
  }
  throw new Error(`the terminal never showed ${pattern}; it shows:\n${text}`)
}

async function newTab(page: Page) {
  const before = (await ids(page)).length
  await page.locator("[data-slot=terminal-panel-new]").click()
  await page.waitForFunction((count) => window.terminalFixture.ids().length === count + 1, before)
  await page.locator("#terminal-panel [data-component=terminal] textarea").last().waitFor({ state: "attached" })
}

describe("the terminal panel against the stand-in", () => {
  let standin: Standin

  beforeAll(async () => {
    standin = await startStandin(shellEnv())
  })
  afterAll(async () => {
    await standin?.dispose()
  })

  it("echoes typing, and a remount restores the screen with no line twice in the same shell", async () => {
    const { page, errors } = await openPage(standin)
    await newTab(page)
    await page.locator("#terminal-panel [data-component=terminal]").first().click()
    await page.keyboard.type("echo answer-$((6*7)) pid-$$\n")
    const first = await waitForScreen(page, /^answer-42 pid-\d+/m)
    const pid = first.match(/^answer-42 pid-(\d+)/m)![1]

    await page.evaluate(() => window.terminalFixture.setOpen(false))
    await page.waitForFunction(() => !document.getElementById("terminal-panel"))
    const stored = JSON.parse((await page.evaluate(() => window.terminalFixture.stored())) ?? "{}")
    expect(stored.all[0].buffer).toContain("answer-42")
    await page.evaluate(() => window.terminalFixture.setOpen(true))
    await waitForScreen(page, /^answer-42/m)
    await page.waitForTimeout(1_000)
    expect((await screen(page)).match(/^answer-42/gm)).toHaveLength(1)

    await page.locator("#terminal-panel [data-component=terminal]").first().click()
    await page.keyboard.type("echo again-$$\n")
    expect((await waitForScreen(page, /^again-\d+/m)).match(/^again-(\d+)/m)![1]).toBe(pid)
    expect(errors).toEqual([])
    await page.close()
  })

  it("stops a flood at Ctrl+C: the prompt follows without the page parsing what the shell printed meanwhile", async () => {
    const { page, errors } = await openPage(standin)
    await newTab(page)
    await page.locator("#terminal-panel [data-component=terminal]").first().click()
    await page.keyboard.type("stty -echoctl; yes\n")
    await page.waitForTimeout(2_000)
    const pressed = Date.now()
    await page.keyboard.press("Control+c")
    await page.keyboard.type("echo stopped-$((6*7))\n")
    // Generous for a loaded machine: the page holds at most the server's window of unparsed output
    // (a fraction of a second of parsing), where before flow control it had megabytes to get through.
    await waitForScreen(page, /^stopped-42/m, 10_000)
    expect(Date.now() - pressed).toBeLessThan(10_000)
    expect(errors).toEqual([])
    await page.close()
  }, 30_000)

  it("closes the tab whose shell exits, and reorders tabs by dragging", async () => {
    const { page } = await openPage(standin)
    for (let i = 0; i < 3; i++) await newTab(page)
    const [a, b, c] = await ids(page)
    expect(c).toBeDefined()

    const tab = (id: string) => page.locator(`[data-component=terminal-tab][data-terminal-id="${id}"]`)
    await tab(c!).dispatchEvent("dragstart", { dataTransfer: await page.evaluateHandle(() => new DataTransfer()) })
    await tab(a!).dispatchEvent("dragover", { dataTransfer: await page.evaluateHandle(() => new DataTransfer()) })
    await tab(c!).dispatchEvent("dragend")
    expect(await ids(page)).toEqual([c, a, b])

    await tab(b!).click()
    await page.locator(`#terminal-wrapper-${b} [data-component=terminal]`).click()
    await page.keyboard.type("exit\n")
    await page.waitForFunction((id) => !window.terminalFixture.ids().includes(id), b!)
    expect(await ids(page)).toEqual([c, a])
    expect(await page.evaluate(() => window.terminalFixture.active())).toBe(c)
    await page.close()
  })
})

describe("a socket that is cut", () => {
  let standin: Standin

  beforeAll(async () => {
    // Late enough that the shell has shown its prompt and run a command first, even on a busy machine.
    standin = await startStandin({ ...shellEnv(), LARKSPAN_STANDIN_PTY_DROP_AFTER_MS: "9000" })
  })
  afterAll(async () => {
    await standin?.dispose()
  })

  it("gets a new PTY that keeps the screen, and the old PTY is removed", async () => {
    const { page } = await openPage(standin)
    await newTab(page)
    const [old] = await ids(page)
    await waitForScreen(page, /[#$][\s\u00a0]*$/m)
    await page.locator("#terminal-panel [data-component=terminal]").first().click()
    await page.keyboard.type("echo kept-$((2*3))\n")
    await waitForScreen(page, /^kept-6/m)
    await page.waitForFunction((id) => window.terminalFixture.ids()[0] !== id, old!, { timeout: 20_000 })
    const [fresh] = await ids(page)
    expect(fresh).not.toBe(old)
    expect(await screen(page)).toMatch(/^kept-6/m)
    // The page removes the old PTY once the new one is in place; give that request a moment.
    // A plain request to a terminal's socket path answers 426 while it exists, 404 once removed.
    const status = async () => (await standin.fetch(`${standin.baseUrl}/pty/${old}/connect`)).status
    await expect.poll(status, { timeout: 5_000 }).toBe(404)
    await page.close()
  }, 60_000)
})
