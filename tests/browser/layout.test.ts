import type { Page } from "playwright-core"
import { afterAll, beforeAll, beforeEach, describe, expect, inject, it } from "vitest"
import { type Chromium, launchChromium } from "./chromium"

let chromium: Chromium
let page: Page

beforeAll(async () => {
  chromium = await launchChromium()
})
afterAll(async () => {
  await chromium?.close()
})

beforeEach(async () => {
  page = await chromium.context.newPage()
  const errors: string[] = []
  page.on("pageerror", (error) => errors.push(error.message))
  await page.goto(inject("layoutUrl"))
  await page.getByTestId("layout-ready").waitFor()
  expect(errors).toEqual([])
})

const stored = (key: string) => page.evaluate((name) => window.layoutFixture.stored(name), key)

describe("Layout scroll positions", () => {
  it.each([
    ["the page is hidden away", () => page.evaluate(() => window.dispatchEvent(new PageTransitionEvent("pagehide")))],
    [
      "the document becomes hidden",
      () =>
        page.evaluate(() => {
          Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true })
          document.dispatchEvent(new Event("visibilitychange"))
        }),
    ],
  ])("are written at once when %s", async (_name, hide) => {
    await page.evaluate(() => window.layoutFixture.setScroll("ZW5j/ses_1", "review", 120))
    expect(await stored("ZW5j/ses_1")).toBeUndefined()
    await hide()
    expect(await stored("ZW5j/ses_1")).toEqual({ review: { x: 0, y: 120 } })
    await page.close()
  })
})
