import type { Page } from "playwright-core"
import { afterEach, beforeEach, describe, expect, inject, it } from "vitest"
import { openFixturePage, useChromium } from "./fixture-page"

const chromium = useChromium()
let page: Page

beforeEach(async () => {
  const opened = await openFixturePage(chromium(), inject("kitUrl"))
  page = opened.page
  await page.locator('[data-component="list"]').first().waitFor()
  expect(opened.errors).toEqual([])
})
afterEach(async () => {
  await page?.close()
})

const listSection = () => page.getByTestId("list-section")
const activeRow = () =>
  listSection()
    .locator('[data-slot="list-item"][data-active]')
    .evaluateAll((rows) => rows.map((row) => row.getAttribute("data-key")))

async function centreOf(selector: string) {
  const box = await page.locator(selector).boundingBox()
  if (!box) throw new Error(`${selector} is not visible`)
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 }
}

describe("filtered list", () => {
  it("gives no highlight to a row that scrolls under a resting pointer", async () => {
    await listSection().locator('[data-slot="list-search-input"]').focus()
    const row2 = await centreOf('[data-testid="list-section"] [data-key="Row 02"]')
    await page.mouse.move(row2.x, row2.y - 20)
    await page.mouse.move(row2.x, row2.y, { steps: 4 })
    expect(await activeRow()).toEqual(["Row 02"])

    await page.keyboard.press("ArrowDown")
    expect(await activeRow()).toEqual(["Row 03"])

    // Scroll with the wheel while the pointer rests: other rows pass beneath it.
    await page.mouse.wheel(0, 150)
    await expect
      .poll(() => listSection().locator('[data-slot="list-scroll"]').evaluate((scroll) => scroll.scrollTop))
      .toBeGreaterThan(100)
    await page.waitForTimeout(300)
    // Chromium answers a scroll with boundary events only; WebKit also sends a move of no
    // distance to the element now under the pointer. Send that move as WebKit would.
    const under = await page.evaluate(({ x, y }) => {
      const target = document.elementFromPoint(x, y)
      target?.dispatchEvent(
        new PointerEvent("pointermove", { bubbles: true, clientX: x, clientY: y, movementX: 0, movementY: 0 }),
      )
      return target?.closest('[data-slot="list-item"]')?.getAttribute("data-key")
    }, row2)
    expect(under).toBeTruthy()
    expect(under).not.toBe("Row 02")
    expect(await activeRow()).toEqual(["Row 03"])

    // A real move over a row does highlight it.
    await page.mouse.move(row2.x + 10, row2.y, { steps: 3 })
    expect(await activeRow()).toEqual([under])
  })

  it("shows the empty state for an unmatched filter and restores all rows with the clear button", async () => {
    const input = listSection().locator('[data-slot="list-search-input"]')
    await input.fill("zzz")
    await expect.poll(() => listSection().locator('[data-slot="list-message"]').textContent()).toBe('No results for "zzz"')
    expect(await listSection().locator('[data-slot="list-item"]').count()).toBe(0)

    await listSection().getByRole("button", { name: "Clear filter" }).click()
    await expect.poll(() => listSection().locator('[data-slot="list-item"]').count()).toBe(40)
    expect(await input.inputValue()).toBe("")
    expect(await input.evaluate((element) => element === document.activeElement)).toBe(true)
    expect(await listSection().locator('[data-slot="list-empty-state"]').count()).toBe(0)
  })
})

describe("toasts", () => {
  const titles = () =>
    page.locator('[data-component="toast"] [data-slot="toast-title"]').evaluateAll((nodes) => nodes.map((node) => node.textContent))

  it("shows at most three at once and pauses their timers while hovered", async () => {
    await page.getByTestId("show-toasts").click()
    await page.mouse.move(5, 5)
    await expect.poll(titles).toEqual(["Toast 1", "Toast 2", "Toast 3"])

    await page.locator('[data-component="toast"]').first().hover()
    // Each toast lasts 2.5 s; while the pointer is over the list none of them closes.
    await page.waitForTimeout(3500)
    expect(await titles()).toEqual(["Toast 1", "Toast 2", "Toast 3"])

    await page.mouse.move(5, 5)
    await expect.poll(titles, { timeout: 8000 }).toEqual(["Toast 4", "Toast 5"])
    await expect.poll(titles, { timeout: 8000 }).toEqual([])
  })

  it("draws toast texts as text", async () => {
    await page.getByRole("button", { name: "Toast with action" }).click()
    const toast = page.locator('[data-component="toast"]')
    await expect.poll(() => toast.locator('[data-slot="toast-title"]').textContent()).toBe("<b>Saved</b>")
    expect(await toast.locator("b").count()).toBe(0)
    expect(await toast.getAttribute("data-variant")).toBe("success")
    await toast.getByRole("button", { name: "Undo" }).click()
    await expect.poll(() => toast.count()).toBe(0)
    expect(await page.evaluate(() => window.kitEvents)).toContain("toast-undo")
  })
})

describe("tooltips", () => {
  it("opens while keyboard focus is inside the trigger", async () => {
    const tooltip = page.locator('[data-component="tooltip"]', { hasText: "Tooltip text" })
    await page.getByRole("button", { name: "Toast with action" }).focus()
    expect(await tooltip.count()).toBe(0)

    await page.keyboard.press("Tab")
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe("Focus me")
    await tooltip.waitFor({ state: "visible", timeout: 2000 })
    expect(await tooltip.getAttribute("data-placement")).toBe("top")

    await page.keyboard.press("Tab")
    await tooltip.waitFor({ state: "hidden", timeout: 2000 })
  })
})

describe("dialog", () => {
  const content = () => page.locator('[data-slot="dialog-content"]')
  const focusInside = () =>
    page.evaluate(() => Boolean(document.activeElement?.closest('[data-slot="dialog-content"]')))

  it("traps focus and closes on Escape", async () => {
    await page.getByTestId("open-dialog").click()
    await content().waitFor()
    await expect.poll(focusInside).toBe(true)
    // The search box asked for the first focus.
    expect(await page.evaluate(() => document.activeElement?.getAttribute("data-slot"))).toBe("list-search-input")

    for (let press = 0; press < 16; press++) {
      await page.keyboard.press(press % 3 === 2 ? "Shift+Tab" : "Tab")
      expect(await focusInside()).toBe(true)
    }

    await page.locator('[data-slot="dialog-content"] [data-slot="list-search-input"]').focus()
    await page.keyboard.press("Escape")
    await expect.poll(() => page.locator('[data-component="dialog"]').count()).toBe(0)
    const events = await page.evaluate(() => window.kitEvents)
    expect(events.filter((event) => event === "dialog-close")).toHaveLength(1)
    expect(events.some((event) => event.startsWith("dialog-select"))).toBe(false)
  })

  it("closes on an outside click", async () => {
    await page.getByTestId("open-dialog").click()
    await content().waitFor()
    await page.mouse.click(10, 10)
    await expect.poll(() => page.locator('[data-component="dialog"]').count()).toBe(0)
    expect((await page.evaluate(() => window.kitEvents)).filter((event) => event === "dialog-close")).toHaveLength(1)
  })
})
