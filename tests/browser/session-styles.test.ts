// The session views' rules as Chromium lays them out: sticky layers, the response's fade, the
// collapsible prompt, a pending permission held in view, lazily rendered messages that keep their
// sizes, and which regions' text a person can select.
import type { Locator, Page } from "playwright-core"
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest"
import { openFixturePage, useChromium } from "./fixture-page"

const chromium = useChromium()
let page: Page

beforeAll(async () => {
  const opened = await openFixturePage(chromium(), inject("sessionStylesUrl"))
  page = opened.page
  await page.setViewportSize({ width: 1000, height: 800 })
  await page.locator("body[data-ready]").waitFor()
  expect(opened.errors).toEqual([])
})
afterAll(() => page?.close())

const byTestId = (id: string) => page.getByTestId(id)
const frames = (count: number) =>
  page.evaluate(async (n) => {
    for (let i = 0; i < n; i++) await new Promise(requestAnimationFrame)
  }, count)
const top = async (locator: Locator) => (await locator.boundingBox())!.y
const scrollTo = async (scroller: Locator, position: number) => {
  await scroller.evaluate((element, value) => (element.scrollTop = value), position)
  await frames(2)
}

describe("sticky layers", () => {
  it("puts the changed files' headers below a 40 px title and a 60 px turn header, at 124 px", async () => {
    const scroller = byTestId("sticky-scroller")
    await scroller.scrollIntoViewIfNeeded()
    await scrollTo(scroller, 800)
    const offset = (await top(byTestId("changed-file-header"))) - (await top(scroller))
    expect(offset).toBeCloseTo(124, 0)
    // The turn's own header stays at the title's foot meanwhile.
    const header = scroller.locator("[data-slot=session-turn-sticky]")
    expect((await top(header)) - (await top(scroller))).toBeCloseTo(40, 0)
  })

  it("holds a pending permission in view at the top and at the bottom while the turn scrolls", async () => {
    const scroller = byTestId("permission-scroller")
    const pending = byTestId("pending")
    await scroller.scrollIntoViewIfNeeded()
    const box = (await scroller.boundingBox())!

    await scrollTo(scroller, 0) // the call lies far below the fold
    const below = (await pending.boundingBox())!
    expect(below.y + below.height).toBeCloseTo(box.y + box.height, 0)

    await scrollTo(scroller, 1600) // and far above it
    expect((await top(pending)) - box.y).toBeCloseTo(124 + 2, 0)

    // The frame: a ring 5 px above the wrapper and 1.5 px around its other sides, cut out of a
    // layer that carries the conic gradient.
    const frame = await pending.evaluate((element) => {
      const outer = element.getBoundingClientRect()
      const ring = element.querySelector("[data-slot=tool-permission-frame]")!
      const box = ring.getBoundingClientRect()
      const turn = ring.querySelector("[data-slot=tool-permission-frame-turn]")!
      const style = getComputedStyle(turn)
      return {
        offsets: [outer.top - box.top, box.right - outer.right, box.bottom - outer.bottom, outer.left - box.left].map(
          (value) => Math.round(value * 100) / 100,
        ),
        image: style.backgroundImage,
      }
    })
    expect(frame.image).toContain("conic-gradient")
    expect(frame.offsets).toEqual([5, 1.5, 1.5, 1.5])

    // The rows take the wrapper's corners: the call its top ones, the prompt its bottom ones;
    // the frame after them is no row.
    const corners = await pending.evaluate((element) =>
      [...element.children].map((row) => {
        const style = getComputedStyle(row)
        return [style.borderTopLeftRadius, style.borderTopRightRadius, style.borderBottomRightRadius, style.borderBottomLeftRadius].join(" ")
      }),
    )
    expect(corners.slice(0, 2)).toEqual(["6px 6px 0px 0px", "0px 0px 6px 6px"])
  })
})

describe("the response's fade", () => {
  it("starts block n after n × 0.1 s for the first 30 blocks and shows block 31 at once", async () => {
    const blocks = await byTestId("faded")
      .locator(":scope > *")
      .evaluateAll((elements) =>
        elements.map((element) => {
          const style = getComputedStyle(element)
          return { name: style.animationName, delay: style.animationDelay }
        }),
      )
    expect(blocks).toHaveLength(31)
    blocks.slice(0, 30).forEach((block, index) => {
      expect(block.name).toBe("session-turn-fade-up")
      expect(parseFloat(block.delay)).toBeCloseTo((index + 1) * 0.1, 5)
    })
    expect(blocks[30]).toEqual({ name: "none", delay: "0s" })
  })
})

describe("a prompt taller than its collapsed box", () => {
  it("collapses behind a fade with an expand button whose chevron turns up once expanded", async () => {
    const message = byTestId("prompt").locator("[data-component=user-message]")
    const text = message.locator("[data-slot=user-message-text]")
    const button = message.locator("[data-slot=user-message-expand]")
    await message.scrollIntoViewIfNeeded()
    await expect.poll(() => message.getAttribute("data-can-expand")).toBe("")

    const collapsed = await text.evaluate((element) => {
      const style = getComputedStyle(element)
      const fade = getComputedStyle(element, "::after")
      return {
        content: element.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom),
        paddingBottom: style.paddingBottom,
        paddingRight: style.paddingRight,
        fade: fade.content !== "none" ? fade.height : null,
      }
    })
    expect(collapsed).toEqual({ content: 64, paddingBottom: "28px", paddingRight: "36px", fade: "8px" })

    const textBox = (await text.boundingBox())!
    const buttonBox = (await button.boundingBox())!
    expect(buttonBox.width).toBe(22)
    expect(textBox.x + textBox.width - (buttonBox.x + buttonBox.width)).toBeCloseTo(6, 0)
    expect(textBox.y + textBox.height - (buttonBox.y + buttonBox.height)).toBeCloseTo(6, 0)

    await button.click()
    await expect.poll(() => message.getAttribute("data-expanded")).toBe("")
    const turned = () =>
      button.locator("[data-component=icon]").evaluate((element) => new DOMMatrix(getComputedStyle(element).transform).a)
    await expect.poll(turned).toBeCloseTo(-1, 5)
    expect(await text.evaluate((element) => getComputedStyle(element, "::after").content)).toBe("none")
  })
})

describe("lazily rendered messages", () => {
  it("keep their remembered sizes, so scrolling up never moves the message in view", async () => {
    const scroller = byTestId("lazy-scroller")
    await scroller.scrollIntoViewIfNeeded()
    const worst = await scroller.evaluate(async (element) => {
      const frame = () => new Promise(requestAnimationFrame).then(() => new Promise(requestAnimationFrame))
      // Read every message once, top to bottom, as a person scrolling down would.
      for (let position = 0; position < element.scrollHeight; position += 300) {
        element.scrollTop = position
        await frame()
      }
      element.scrollTop = element.scrollHeight
      await frame()
      const messages = [...element.querySelectorAll<HTMLElement>("[data-component=assistant-message]")]
      const offset = (message: HTMLElement) => message.getBoundingClientRect().top - element.getBoundingClientRect().top
      let worst = 0
      while (element.scrollTop > 0) {
        const anchor = messages.find((message) => offset(message) + message.offsetHeight > 1)!
        const before = { offset: offset(anchor), top: element.scrollTop }
        element.scrollBy(0, -250)
        await frame()
        const moved = before.top - element.scrollTop
        worst = Math.max(worst, Math.abs(offset(anchor) - (before.offset + moved)))
      }
      return worst
    })
    expect(worst).toBeLessThanOrEqual(1)
  })
})

describe("a long column of turns", () => {
  // Chromium reports each style recalculation's element count in its trace: a rule that makes
  // turns depend on their place among their siblings shows as every turn restyled.
  async function restyledByInsertingAtTop(): Promise<number[]> {
    const cdp = await page.context().newCDPSession(page)
    const events: Array<{ name: string; args?: { elementCount?: number } }> = []
    cdp.on("Tracing.dataCollected", (event) => events.push(...(event.value as unknown as typeof events)))
    await cdp.send("Tracing.start", { categories: "devtools.timeline", transferMode: "ReportEvents" })
    await byTestId("turn-list").evaluate((list) => {
      const turn = document.createElement("div")
      turn.dataset.messageId = "msg_new"
      turn.innerHTML = '<div data-component="session-turn">an older turn</div>'
      list.prepend(turn)
      void getComputedStyle(turn).display
    })
    const complete = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve))
    await cdp.send("Tracing.end")
    await complete
    await cdp.detach()
    return events.filter((event) => event.name === "UpdateLayoutTree").map((event) => event.args?.elementCount ?? 0)
  }

  it("restyles only the turn added at the top, not the 200 below it", async () => {
    const counts = await restyledByInsertingAtTop()
    expect(counts.length).toBeGreaterThan(0)
    expect(Math.max(...counts)).toBeLessThan(20)
  })
})

describe("selectable text", () => {
  // A triple click selects a region's paragraph only where its text is selectable.
  it.each([
    ["answer", true],
    ["tool output", true],
    ["to-do list", true],
    ["diagnostics", true],
    ["error card", true],
    ["prompt editor", true],
    ["input", true],
    ["text area", true],
    ["terminal", true],
    ["file-tab code", true],
    ["new-session path", true],
    ["turn title", false],
    ["tool title", false],
    ["review header", false],
    ["button", false],
  ])("%s: %s", async (region, selectable) => {
    const element = page.locator(`[data-region="${region}"]`)
    await page.evaluate(() => getSelection()?.removeAllRanges())
    await element.click({ clickCount: 3 })
    const selected = await element.evaluate((node) => {
      if (node instanceof HTMLInputElement || node instanceof HTMLTextAreaElement)
        return node.value.slice(node.selectionStart ?? 0, node.selectionEnd ?? 0)
      return getSelection()?.toString().trim() ?? ""
    })
    expect(selected.length > 0).toBe(selectable)
  })

  it("lets the caret into the prompt editor and types there", async () => {
    const editor = page.locator('[data-region="prompt editor"]')
    await editor.click()
    await page.keyboard.press("End")
    await page.keyboard.type(" more")
    expect(await editor.textContent()).toContain("draft more")
  })
})
