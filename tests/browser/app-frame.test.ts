import type { Page } from "playwright-core"
import { beforeEach, describe, expect, inject, it } from "vitest"
import { openFixturePage, useChromium } from "./fixture-page"

const chromium = useChromium()
let page: Page

const SIDEBAR = "[data-component=sidebar-nav-desktop]"

beforeEach(async () => {
  const opened = await openFixturePage(chromium(), inject("appFrameUrl"), (page) => void page.setViewportSize({ width: 1400, height: 900 }))
  page = opened.page
  await page.locator(`${SIDEBAR} [data-session-id="ses_d"]`).waitFor()
  expect(opened.errors).toEqual([])
  return () => page.close()
})

const calls = (route: string) => page.evaluate((name) => window.frameFixture.calls(name), route)
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms))

describe("session rows", () => {
  it("prefetch after 200 ms of hover, not after a short hover, and at once on keyboard focus", async () => {
    // "ses_b" is the shown session's neighbour and is prefetched by itself; the others are not.
    const row = (id: string) => page.locator(`${SIDEBAR} [data-session-id="${id}"]`)
    // The neighbour's prefetch waits for the shown session's first frame; the start-up's work is
    // over once it was asked for.
    await expect.poll(() => calls("GET /session/ses_b/message"), { timeout: 5_000 }).toBe(1)
    // A short hover: the pointer's arrival and its leaving in one step of the page. Two driver
    // calls could be any time apart on a loaded machine, 200 ms included.
    await row("ses_d").evaluate((element) => {
      element.dispatchEvent(new MouseEvent("mouseenter"))
      element.dispatchEvent(new MouseEvent("mouseleave"))
    })
    await sleep(300)
    expect(await calls("GET /session/ses_d/message")).toBe(0)

    await row("ses_d").hover()
    await sleep(400)
    expect(await calls("GET /session/ses_d/message")).toBe(1)

    await row("ses_c").locator("a").focus()
    await expect.poll(() => calls("GET /session/ses_c/message"), { timeout: 1_000 }).toBe(1)
  })

  it("preview a session after a second of hover on the row itself, and again after the pointer left", async () => {
    const row = page.locator(`${SIDEBAR} [data-session-id="ses_d"]`)
    const card = page.locator("[data-component=hover-card-content]")
    for (let round = 0; round < 2; round++) {
      await row.hover()
      await expect.poll(() => card.isVisible(), { timeout: 3_000 }).toBe(true)
      // The row keeps its link while its card is open.
      expect(await card.locator("[data-component=message-nav]").count()).toBe(1)
      expect(await row.locator("[data-slot=session-link]").isVisible()).toBe(true)
      await page.mouse.move(1300, 800)
      await expect.poll(() => card.count(), { timeout: 3_000 }).toBe(0)
    }
    // One row element throughout: moving it into the card's trigger and back made no copy.
    expect(await page.locator(`${SIDEBAR} [data-session-id="ses_d"]`).count()).toBe(1)
  })
})

describe("the sidebar", () => {
  it("resizes from its edge and closes when dragged below its minimum", async () => {
    const nav = page.locator(SIDEBAR)
    const handle = nav.locator("[data-component=resize-handle]")
    const width = async () => (await nav.boundingBox())!.width
    const start = await width()
    const box = (await handle.boundingBox())!
    const y = box.y + box.height / 2
    await page.mouse.move(box.x + box.width / 2, y)
    await page.mouse.down()
    await page.mouse.move(box.x + box.width / 2 + 80, y, { steps: 8 })
    await page.mouse.up()
    await expect.poll(width).toBeCloseTo(start + 80, -1)
    expect(await page.evaluate(() => window.frameFixture.layout!.sidebar.width())).toBeCloseTo(start + 80, -1)

    const again = (await handle.boundingBox())!
    await page.mouse.move(again.x + again.width / 2, y)
    await page.mouse.down()
    await page.mouse.move(60, y, { steps: 8 })
    await page.mouse.up()
    await expect.poll(() => page.evaluate(() => window.frameFixture.layout!.sidebar.opened())).toBe(false)
    await expect.poll(width).toBe(0)
  })

  it("stores the order that dragging the third workspace onto the first makes", async () => {
    await page.evaluate(() => window.frameFixture.layout!.sidebar.toggleWorkspaces("/work/app"))
    const sections = page.locator(`${SIDEBAR} [data-component=sortable-workspace]`)
    await expect.poll(() => sections.count()).toBe(3)
    const header = (index: number) => sections.nth(index).locator("[data-slot=workspace-item]")
    const from = (await header(2).boundingBox())!
    const to = (await header(0).boundingBox())!
    await page.mouse.move(from.x + 20, from.y + from.height / 2)
    await page.mouse.down()
    await page.mouse.move(to.x + 20, to.y + to.height / 2 - 4, { steps: 12 })
    await page.mouse.up()
    await expect
      .poll(() => page.evaluate(() => (window.frameFixture.stored("layout.page") as { workspaceOrder?: Record<string, string[]> })?.workspaceOrder?.["/work/app"]?.[0]))
      .toBe("/work/s2")
  })
})
