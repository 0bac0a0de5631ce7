import type { Page } from "playwright-core"
import { beforeEach, describe, expect, inject, it } from "vitest"
import { openFixturePage, useChromium } from "./fixture-page"

const chromium = useChromium()
let page: Page

beforeEach(async () => {
  const opened = await openFixturePage(chromium(), inject("sessionPageUrl"))
  page = opened.page
  await page.locator('[data-message-id="msg_ses_a_u"]').waitFor()
  expect(opened.errors).toEqual([])
  return () => page.close()
})

const prompt = () => page.locator("[data-component=prompt-input]")
const focusNothing = () => page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur())

describe("typing with nothing focused", () => {
  it("writes the character into the prompt", async () => {
    await focusNothing()
    await page.keyboard.press("a")
    expect(await prompt().evaluate((element) => element === document.activeElement)).toBe(true)
    expect(await prompt().textContent()).toBe("a")
  })

  it("leaves Ctrl+A alone", async () => {
    await focusNothing()
    await page.keyboard.press("Control+a")
    expect(await page.evaluate(() => document.activeElement === document.body)).toBe(true)
    expect(await prompt().textContent()).toBe("")
  })

  it("leaves keys alone while a permission request waits", async () => {
    await page.evaluate(() => window.sessionFixture.open("ses_b"))
    await page.locator("[data-permission]").waitFor()
    await focusNothing()
    await page.keyboard.press("a")
    expect(await page.evaluate(() => document.activeElement === document.body)).toBe(true)
    expect(await prompt().count()).toBe(0)
  })

  it("leaves keys alone while the terminal panel is open", async () => {
    await page.evaluate(() => window.sessionFixture.layout!.view("any").terminal.open())
    await page.locator("[data-component=terminal-panel]").waitFor()
    await focusNothing()
    await page.keyboard.press("a")
    expect(await page.evaluate(() => document.activeElement === document.body)).toBe(true)
    expect(await prompt().textContent()).toBe("")
  })
})

describe("the page's row", () => {
  it.each([
    [767, "column", true],
    [768, "row-reverse", false],
  ])("at %i px wide is laid out as a %s", async (width, direction, mobileTabs) => {
    await page.setViewportSize({ width, height: 700 })
    const row = page.locator("[data-slot=session-page-row]")
    expect(await row.evaluate((element) => getComputedStyle(element).flexDirection)).toBe(direction)
    expect(await page.locator("[data-component=session-mobile-tabs]").isVisible()).toBe(mobileTabs)
  })

  it("puts the session column's resize handle between the side panel and the column, and drags it wider", async () => {
    await page.setViewportSize({ width: 1600, height: 700 })
    await page.evaluate(() => window.sessionFixture.layout!.view("any").reviewPanel.open())
    const column = page.locator("[data-slot=session-column]")
    const handle = column.locator("> [data-component=resize-handle]")
    await handle.waitFor()
    const before = (await column.boundingBox())!
    const grip = (await handle.boundingBox())!
    const panel = (await page.locator("[data-component=session-side-panel]").boundingBox())!
    expect(Math.abs(grip.x + grip.width / 2 - before.x)).toBeLessThanOrEqual(1)
    expect(panel.x + panel.width).toBeLessThanOrEqual(before.x + 1)

    await page.mouse.move(grip.x + grip.width / 2, grip.y + 50)
    await page.mouse.down()
    await page.mouse.move(grip.x + grip.width / 2 - 60, grip.y + 50, { steps: 4 })
    await page.mouse.up()
    expect((await column.boundingBox())!.width).toBeCloseTo(before.width + 60, 0)
  })
})
