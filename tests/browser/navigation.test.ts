import type { Page } from "playwright-core"
import { afterEach, describe, expect, inject, it } from "vitest"
import { openFixturePage, useChromium } from "./fixture-page"

const chromium = useChromium()
let page: Page
let errors: string[]

async function open(query = "", hash = "") {
  ;({ page, errors } = await openFixturePage(chromium(), `${inject("navigationUrl")}${query}${hash}`))
  await page.setViewportSize({ width: 1000, height: 700 })
  await page.locator("[data-message-id]").first().waitFor()
}
afterEach(async () => {
  expect(errors).toEqual([])
  await page?.close()
})

const SCROLLER = "[data-slot=message-timeline-scroll]"
const frames = (count = 2) =>
  page.evaluate(
    (n) =>
      new Promise<void>((resolve) => {
        const step = (left: number) => (left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1)))
        step(n)
      }),
    count,
  )
const renderedCount = () => page.locator("[data-message-id]").count()
/** A turn's top relative to the scroll container's top edge, in pixels. */
const topOf = (id: string) =>
  page.evaluate(
    ([selector, messageID]) => {
      const scroller = document.querySelector(selector)!.getBoundingClientRect().top
      return document.getElementById(`message-${messageID}`)!.getBoundingClientRect().top - scroller
    },
    [SCROLLER, id] as const,
  )
const distanceFromBottom = () =>
  page.evaluate((selector) => {
    const scroller = document.querySelector<HTMLElement>(selector)!
    return scroller.scrollHeight - scroller.clientHeight - scroller.scrollTop
  }, SCROLLER)
const releaseIdle = async () => {
  const ran = await page.evaluate(() => window.navigationFixture.releaseIdle())
  await frames(3)
  return ran
}
const wheelUp = async (pixels: number) => {
  const box = (await page.locator(SCROLLER).boundingBox())!
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
  await page.mouse.wheel(0, -pixels)
  await frames(3)
}

describe("a long session", () => {
  it("opens with its newest 20 turns and fills in while idle without moving the turn in view", async () => {
    await open()
    expect(await renderedCount()).toBe(20)
    expect(await page.locator("[data-message-id]").first().getAttribute("data-message-id")).toBe("msg_025u")
    await frames(3)
    await wheelUp(900)
    const before = await topOf("msg_030u")

    // Each idle moment draws older turns for a few milliseconds (at least one turn, at most 20);
    // the first also starts the code views' highlighter (the file tree asks for it).
    const counts = [20]
    for (let guard = 0; guard < 45 && counts.at(-1)! < 45; guard++) {
      expect(await releaseIdle()).toBeGreaterThanOrEqual(1)
      counts.push(await renderedCount())
      expect(Math.abs((await topOf("msg_030u")) - before)).toBeLessThanOrEqual(1)
    }
    expect(counts.at(-1)).toBe(45)
    const added = counts.slice(1).map((count, index) => count - counts[index]!)
    expect(Math.min(...added)).toBeGreaterThanOrEqual(1)
    expect(Math.max(...added)).toBeLessThanOrEqual(20)
    expect(await releaseIdle()).toBe(0)

    // Every drawn turn was laid out whole once: skipped while out of view, it stands in at that
    // height, so the column keeps its height as the view passes over the turns of mixed heights.
    await frames(3)
    const height = () => page.locator(SCROLLER).evaluate((element) => element.scrollHeight)
    const laidOut = await height()
    expect(await page.locator("[data-message-id]:not([data-sized])").count()).toBe(0)
    await page.locator(SCROLLER).evaluate((element) => (element.scrollTop = 0))
    await frames(3)
    expect(await height()).toBe(laidOut)
  })

  it("renders a turn that the address hash names, scrolls to it and adds no history entry", async () => {
    await open("", "#message-msg_003u")
    await page.waitForFunction(() => document.getElementById("message-msg_003u") !== null)
    const entries = await page.evaluate(() => history.length)
    await page.waitForFunction(
      (selector) => {
        const scroller = document.querySelector(selector)!.getBoundingClientRect().top
        const turn = document.getElementById("message-msg_003u")!.getBoundingClientRect().top
        return Math.abs(turn - scroller) <= 2
      },
      SCROLLER,
    )
    expect(await page.evaluate(() => location.hash)).toBe("#message-msg_003u")

    // Mod+ArrowDown steps to the next prompt, replacing the hash.
    await page.locator(SCROLLER).click({ position: { x: 5, y: 5 } })
    await page.keyboard.press("Control+ArrowDown")
    await page.waitForFunction(() => location.hash === "#message-msg_004u")
    expect(await page.evaluate(() => history.length)).toBe(entries)
  })

  it("shows the jump-to-bottom button once scrolled away, and it goes back to the end", async () => {
    await open()
    await frames(3)
    const jump = page.locator("[data-slot=message-timeline-jump]")
    expect(await jump.count()).toBe(0)
    await wheelUp(600)
    await jump.waitFor()
    await jump.click()
    await page.waitForFunction(
      (selector) => {
        const scroller = document.querySelector<HTMLElement>(selector)!
        return scroller.scrollHeight - scroller.clientHeight - scroller.scrollTop < 2
      },
      SCROLLER,
    )
    await frames(3)
    expect(await jump.count()).toBe(0)
  })

  it("keeps the bottom in view when the prompt dock grows", async () => {
    await open()
    await frames(3)
    expect(await distanceFromBottom()).toBeLessThan(2)
    await page.evaluate(() => {
      const dock = document.querySelector("[data-component=session-prompt-dock]")!
      const tall = document.createElement("div")
      tall.style.height = "160px"
      dock.appendChild(tall)
    })
    await frames(4)
    expect(await distanceFromBottom()).toBeLessThan(2)
    const height = await page.evaluate(() =>
      getComputedStyle(document.querySelector("[data-slot=session-column]")!).getPropertyValue("--prompt-height"),
    )
    expect(Number.parseFloat(height)).toBeGreaterThan(160)
  })
})

describe("a message picked in the sidebar", () => {
  it.each([
    { name: "a fresh one is scrolled to", age: 10_000, scrolls: true },
    { name: "one set 130 s ago is ignored", age: 130_000, scrolls: false },
  ])("$name", async ({ age, scrolls }) => {
    await open("?session=ses_other")
    await page.evaluate((ms) => {
      const fixture = window.navigationFixture
      const now = Date.now
      Date.now = () => now() - ms
      try {
        fixture.layout!.pendingMessage.set(`${fixture.segment}/ses_long`, "msg_010u")
      } finally {
        Date.now = now
      }
      fixture.open("ses_long")
    }, age)
    await page.locator('[data-message-id="msg_044u"]').waitFor()
    await frames(6)
    if (scrolls) {
      await page.waitForFunction(() => location.hash === "#message-msg_010u")
      expect(Math.abs(await topOf("msg_010u"))).toBeLessThanOrEqual(2)
    } else {
      expect(await page.evaluate(() => location.hash)).toBe("")
      expect(await page.locator('[data-message-id="msg_010u"]').count()).toBe(0)
      expect(await distanceFromBottom()).toBeLessThan(2)
    }
  })
})
