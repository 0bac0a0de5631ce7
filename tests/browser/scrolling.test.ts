import type { Page } from "playwright-core"
import { afterEach, beforeEach, describe, expect, inject, it } from "vitest"
import { openFixturePage, useChromium } from "./fixture-page"

const chromium = useChromium()
let page: Page
let errors: string[]
beforeEach(async () => {
  ;({ page, errors } = await openFixturePage(chromium(), inject("scrollingUrl")))
  await page.locator("body[data-ready]").waitFor({ state: "attached" })
})
afterEach(async () => {
  expect(errors).toEqual([])
  await page?.close()
})

const frames = (count = 2) =>
  page.evaluate(
    (n) => new Promise<void>((resolve) => {
      const step = (left: number) => (left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1)))
      step(n)
    }),
    count,
  )
const state = () =>
  page.evaluate(() => {
    const scroller = document.querySelector<HTMLElement>("[data-testid=scroller]")!
    return {
      distance: scroller.scrollHeight - scroller.clientHeight - scroller.scrollTop,
      userScrolled: window.scrolling.userScrolled(),
      anchor: window.scrolling.anchor(),
    }
  })
const grow = async (lines: number) => {
  await page.evaluate((n) => window.scrolling.grow(n), lines)
  await frames()
}
const setWorking = async (working: boolean) => {
  await page.evaluate((value) => window.scrolling.setWorking(value), working)
  await frames()
}
async function wheelOver(testId: string, deltaY: number) {
  const box = (await page.getByTestId(testId).boundingBox())!
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
  await page.mouse.wheel(0, deltaY)
  await frames(3)
}

describe("follow the bottom", () => {
  it("pauses on an upward wheel, resumes within 10 px of the bottom, and follows growth in the 300 ms after work", async () => {
    await setWorking(true)
    await grow(10)
    expect(await state()).toEqual({ distance: 0, userScrolled: false, anchor: "none" })

    await wheelOver("scroller", -200)
    expect((await state()).userScrolled).toBe(true)
    expect((await state()).anchor).toBe("auto")
    const away = (await state()).distance
    await grow(5)
    expect((await state()).distance).toBe(away + 100)

    // Back near the bottom by hand: following resumes.
    await page.evaluate(() => {
      const scroller = document.querySelector<HTMLElement>("[data-testid=scroller]")!
      scroller.scrollTop = scroller.scrollHeight - scroller.clientHeight - 6
    })
    await frames()
    expect((await state()).userScrolled).toBe(false)

    await setWorking(false)
    await grow(5)
    expect((await state()).distance).toBe(0)
    await page.waitForTimeout(400)
    await grow(5)
    expect((await state()).distance).toBe(100)
  })

  it("never takes its own scrolls for the user's while content streams in", async () => {
    await setWorking(true)
    for (let step = 0; step < 40; step++) {
      await page.evaluate(() => window.scrolling.grow(1))
      await frames(1)
    }
    await frames()
    expect(await state()).toMatchObject({ distance: 0, userScrolled: false })
  })

  it("leaves following on when the wheel turns inside a nested scroller that can still move", async () => {
    await setWorking(true)
    await grow(1)
    await page.getByTestId("nested").evaluate((element) => (element.scrollTop = 200))
    await wheelOver("nested", -60)
    expect(await page.getByTestId("nested").evaluate((element) => element.scrollTop)).toBeLessThan(200)
    expect(await state()).toMatchObject({ distance: 0, userScrolled: false })
    await wheelOver("nested", 60)
    expect((await state()).userScrolled).toBe(false)
  })

  it("keeps the bottom when the view itself gets shorter, and leaves a view the user scrolled away alone", async () => {
    await setWorking(true)
    await grow(10)
    const setHeight = async (pixels: number) => {
      await page.getByTestId("scroller").evaluate((element, value) => (element.style.height = `${value}px`), pixels)
      await frames(3)
    }
    // A panel opening below takes 120 px of the view: no scroll event says so.
    await setHeight(180)
    expect(await state()).toMatchObject({ distance: 0, userScrolled: false })

    await wheelOver("scroller", -200)
    const away = await page.getByTestId("scroller").evaluate((element) => element.scrollTop)
    await setHeight(140)
    expect(await page.getByTestId("scroller").evaluate((element) => element.scrollTop)).toBe(away)
    expect((await state()).userScrolled).toBe(true)
  })
})

describe("the collapsed prompt", () => {
  it("offers expanding only when the text is more than 2 px taller than its 64 px box", async () => {
    const prompt = page.locator("[data-component=user-message]")
    const canExpand = () => prompt.evaluate((element) => element.hasAttribute("data-can-expand"))
    const setLine = async (pixels: number) => {
      await page.evaluate((value) => window.scrolling.setPromptLine(value), pixels)
      await frames(3)
    }
    await setLine(33) // two lines: 66 px
    expect(await canExpand()).toBe(false)
    await setLine(33.5) // 67 px
    expect(await canExpand()).toBe(true)

    await page.locator("[data-slot=user-message-text]").click()
    expect(await prompt.getAttribute("data-expanded")).toBe("")
    const contentHeight = await page.locator("[data-slot=user-message-text]").evaluate((element) => {
      const style = getComputedStyle(element)
      return element.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom)
    })
    expect(contentHeight).toBe(67)
  })
})
