// A 20,000-line file in the code view: only rows near the viewport are in the page, while line
// selection, commented lines and find still cover the whole file.
import type { Page } from "playwright-core"
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest"
import { openFixturePage, useChromium } from "./fixture-page"

const chromium = useChromium()
let page: Page
let errors: string[]
const LINES = 20_000

const code = '[data-component="code"]'
const rowsInPage = () => page.locator(`${code} [data-content] [data-line]`).count()
const linesWith = (attribute: string) =>
  page
    .locator(`${code} [data-content] [${attribute}]`)
    .evaluateAll((rows) => rows.map((row) => Number(row.getAttribute("data-line"))))

/** Scrolls the page until the line's row is drawn and returns its box. */
async function scrollToLine(line: number) {
  await page.evaluate((wanted) => window.scrollTo(0, (wanted - 5) * 24), line)
  const row = page.locator(`${code} [data-content] [data-line="${line}"]`)
  await row.waitFor({ timeout: 10_000 })
  return row
}

beforeAll(async () => {
  ;({ page, errors } = await openFixturePage(chromium(), `${inject("codeViewsUrl")}?big=${LINES}`))
  await page.waitForFunction(() => window.codeViews?.rendered.code === 1, undefined, { timeout: 60_000 })
})
afterAll(async () => {
  expect(errors).toEqual([])
  await page?.close()
})

describe("a 20,000-line file", () => {
  it("keeps only the rows near the viewport in the page, at the whole file's height", async () => {
    expect(await rowsInPage()).toBeLessThan(400)
    const height = await page.locator(code).evaluate((element) => element.getBoundingClientRect().height)
    expect(Math.abs(height - LINES * 24)).toBeLessThan(200)
    const row = await scrollToLine(15_001)
    expect(await row.textContent()).toContain("value15001")
    expect(await rowsInPage()).toBeLessThan(400)
    await page.locator(`${code} [data-line="15001"] span[style*="--syntax"]`).first().waitFor({ timeout: 30_000 })
  })

  it("selects with a click on a far line's number, and keeps a selection drawn later", async () => {
    await scrollToLine(12_000)
    const number = page.locator(`${code} [data-column-number="12000"]`)
    await number.click()
    await expect.poll(() => linesWith("data-selected-line")).toEqual([12000])
    await expect.poll(() => page.evaluate(() => window.codeViews.events)).toContain('code-end {"start":12000,"end":12000}')

    await page.evaluate(() => window.codeViews.setCodeSelection({ start: 18_001, end: 18_003 }))
    await scrollToLine(18_002)
    await expect.poll(() => linesWith("data-selected-line")).toEqual([18001, 18002, 18003])
  })

  it("marks commented lines that come into view", async () => {
    await page.evaluate(() => window.codeViews.setCommented([{ start: 16_500, end: 16_502 }]))
    await scrollToLine(16_501)
    await expect.poll(() => linesWith("data-comment-selected")).toEqual([16500, 16501, 16502])
    await scrollToLine(100)
    await expect.poll(() => linesWith("data-comment-selected")).toEqual([])
  })

  it("counts matches in the whole text and scrolls to one that is not drawn", async () => {
    const bar = page.locator('[data-component="code-find"]')
    const counter = () => bar.locator('[data-slot="code-find-count"]').textContent()
    await scrollToLine(10)
    await page.locator(code).focus()
    await page.keyboard.press("Control+f")
    await bar.waitFor()
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.getAttribute("data-slot")))
      .toBe("code-find-input")
    // Lines 19991 to 19999 and line 1999 hold "value1999…": none is drawn near the top.
    await page.keyboard.type("value1999")
    await expect.poll(counter).toBe("1/10")
    const current = () =>
      page.evaluate(() => {
        const ranges = CSS.highlights.get("ferncast-find-current") as unknown as Set<Range> | undefined
        const range = ranges && [...ranges][0]
        const row = range?.startContainer.parentElement?.closest("[data-line]")
        return row ? Number(row.getAttribute("data-line")) : undefined
      })
    await expect.poll(current).toBe(1999)
    await page.keyboard.press("Enter")
    await expect.poll(counter).toBe("2/10")
    await expect.poll(current).toBe(19991)
    const visible = await page.locator(`${code} [data-line="19991"]`).first().evaluate((row) => {
      const box = row.getBoundingClientRect()
      return box.top >= 0 && box.bottom <= window.innerHeight
    })
    expect(visible).toBe(true)
    await page.keyboard.press("Shift+Enter")
    await page.keyboard.press("Shift+Enter")
    await expect.poll(counter).toBe("10/10")
    await expect.poll(current).toBe(19999)
    await page.keyboard.press("Escape")
  })
})

describe("new contents of a large file", () => {
  it("draws the new text's rows as the page scrolls", async () => {
    await page.evaluate((lines) => {
      window.codeViews.setCodeContents(Array.from({ length: lines }, (_, index) => `const renamed${index + 1} = ${index}`).join("\n"))
    }, LINES)
    await expect.poll(() => page.evaluate(() => window.codeViews.rendered.code), { timeout: 30_000 }).toBe(2)
    const row = await scrollToLine(17_001)
    expect(await row.textContent()).toContain("renamed17001")
    expect(await rowsInPage()).toBeLessThan(400)
  })
})

describe("5,000 changed lines of a 20,000-line file", () => {
  let diffPage: Page
  const diff = '[data-component="diff"]'
  const diffLines = (attribute: string) =>
    diffPage
      .locator(`${diff} [data-content] [${attribute}]`)
      .evaluateAll((rows) => rows.map((row) => Number(row.getAttribute("data-line"))))

  /** Scrolls until the row of a new-version line is drawn, correcting from the rows drawn each time. */
  async function scrollDiffToLine(line: number) {
    await diffPage.evaluate(async (wanted) => {
      const root = document.querySelector('[data-component="diff"] diffs-container')?.shadowRoot
      let top = wanted * 32
      for (let attempt = 0; attempt < 30; attempt++) {
        window.scrollTo(0, top)
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))
        const row = root?.querySelector(`[data-content] [data-line="${wanted}"]`)
        if (row) return row.scrollIntoView({ block: "center" })
        const drawn = [...(root?.querySelectorAll("[data-content] [data-line]") ?? [])].map((r) => Number(r.getAttribute("data-line")))
        top += (wanted - (drawn.length > 0 ? Math.min(...drawn) : 0)) * 24
      }
      throw new Error(`line ${wanted} was never drawn`)
    }, line)
  }

  beforeAll(async () => {
    ;({ page: diffPage } = await openFixturePage(chromium(), `${inject("codeViewsUrl")}?big=20000&changes=5000`))
    await diffPage.waitForFunction(() => window.codeViews?.rendered.diff === 1, undefined, { timeout: 60_000 })
  })
  afterAll(() => diffPage?.close())

  it("draws rows near the viewport only, and a selection and comments over far lines as they come into view", async () => {
    expect(await diffPage.locator(`${diff} [data-content] [data-line]`).count()).toBeLessThan(400)
    // Lines 14000 and 14001 are unchanged: one row each, numbered alike on both sides.
    await diffPage.evaluate(() => {
      window.codeViews.setDiffSelection({ start: 14_001, end: 14_000 })
      window.codeViews.setDiffCommented([{ start: 2, end: 14_000 }])
    })
    await scrollDiffToLine(14_000)
    await expect.poll(() => diffLines("data-selected-line")).toEqual([14000, 14001])
    const commented = await diffLines("data-comment-selected")
    expect(commented.length).toBeGreaterThan(10)
    expect(Math.max(...commented)).toBe(14000)
    expect(await diffPage.locator(`${diff} [data-content] [data-line]`).count()).toBeLessThan(400)
  })
})
