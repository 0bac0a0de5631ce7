import type { Page } from "playwright-core"
import { afterEach, beforeEach, describe, expect, inject, it } from "vitest"
import { openFixturePage, useChromium } from "./fixture-page"

const chromium = useChromium()
let page: Page

beforeEach(async () => {
  const opened = await openFixturePage(chromium(), inject("connectProviderUrl"))
  page = opened.page
  await page.locator('[data-slot="connect-provider-methods"]').waitFor()
  expect(opened.errors).toEqual([])
})
afterEach(async () => {
  await page?.close()
})

const activeMethod = () =>
  page.evaluate(() => document.querySelector('[data-slot="connect-provider-methods"] [data-active]')?.textContent ?? null)

describe("the provider connect dialog", () => {
  it("hands keys typed anywhere to the method list", async () => {
    await expect.poll(activeMethod).toBe("Sign in with Stub Cloud")
    await page.keyboard.press("ArrowDown")
    await expect.poll(activeMethod).toBe("API key")
    await page.keyboard.press("Enter")
    await page.locator('input[name="apiKey"]').waitFor()
  })

  it("keeps Enter in a text field for its form", async () => {
    await page.keyboard.press("ArrowDown")
    await page.keyboard.press("Enter")
    const field = page.locator('input[name="apiKey"]')
    await field.waitFor()
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("name"))).toBe("apiKey")
    await page.keyboard.press("Enter")
    await page.getByText("API key is required").waitFor()
    await page.keyboard.press("Escape")
    await page.locator('[data-dialog="connect-provider"]').waitFor({ state: "detached" })
  })

  it("closes on Escape", async () => {
    await page.keyboard.press("Escape")
    await page.locator('[data-dialog="connect-provider"]').waitFor({ state: "detached" })
  })
})
