import type { Page } from "playwright-core"
import { afterEach, beforeEach, describe, expect, inject, it } from "vitest"
import { openFixturePage, useChromium } from "./fixture-page"

const chromium = useChromium()
let page: Page

beforeEach(async () => {
  const opened = await openFixturePage(chromium(), inject("modelPopoverUrl"))
  page = opened.page
  await page.getByTestId("trigger").waitFor()
  expect(opened.errors).toEqual([])
})
afterEach(async () => {
  await page?.close()
})

const focusedTestId = () => page.evaluate(() => document.activeElement?.getAttribute("data-testid") ?? null)
const popover = () => page.getByTestId("popover")

async function open() {
  await page.getByTestId("trigger").click()
  await popover().waitFor()
  await expect.poll(focusedTestId).toBe("search")
}

describe("model selector popover", () => {
  it("opens above its trigger", async () => {
    await open()
    const trigger = (await page.getByTestId("trigger").boundingBox())!
    const content = (await popover().boundingBox())!
    expect(content.y + content.height).toBeLessThanOrEqual(trigger.y)
  })

  it("closes on Escape without the key reaching the page, and gives the focus back", async () => {
    await open()
    await page.keyboard.press("Escape")
    await popover().waitFor({ state: "detached" })
    expect(await page.evaluate(() => window.pageKeys)).not.toContain("Escape")
    await expect.poll(focusedTestId).toBe("trigger")
  })

  it("closes on a press outside and leaves the focus where the press put it", async () => {
    await open()
    await page.getByTestId("outside").click()
    await popover().waitFor({ state: "detached" })
    await page.waitForTimeout(100)
    expect(await focusedTestId()).toBe("outside")
  })

  it("closes when the focus leaves it", async () => {
    await open()
    await page.evaluate(() => (document.querySelector('[data-testid="outside"]') as HTMLElement).focus())
    await popover().waitFor({ state: "detached" })
    expect(await focusedTestId()).toBe("outside")
  })

  it("stays open for presses inside and closes when a model is picked", async () => {
    await open()
    await page.getByTestId("search").click()
    expect(await popover().isVisible()).toBe(true)
    await page.getByTestId("pick").click()
    await popover().waitFor({ state: "detached" })
  })
})
