import type { Page } from "playwright-core"
import { beforeEach, describe, expect, inject, it } from "vitest"
import { openFixturePage, useChromium } from "./fixture-page"

const chromium = useChromium()
let page: Page

beforeEach(async () => {
  const opened = await openFixturePage(chromium(), inject("layoutUrl"))
  page = opened.page
  await page.getByTestId("layout-ready").waitFor()
  expect(opened.errors).toEqual([])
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
