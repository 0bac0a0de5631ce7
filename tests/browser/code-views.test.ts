import type { Page } from "playwright-core"
import { afterEach, beforeEach, describe, expect, inject, it } from "vitest"
import { openFixturePage, useChromium } from "./fixture-page"

const chromium = useChromium()
let page: Page
let errors: string[]

beforeEach(async () => {
  ;({ page, errors } = await openFixturePage(chromium(), inject("codeViewsUrl")))
  await waitForHighlighting("code")
  await waitForHighlighting("diff")
})
afterEach(async () => {
  expect(errors).toEqual([])
  await page?.close()
})

const view = (kind: "code" | "diff") => `[data-component="${kind}"]`

/** Highlighting has arrived once the renderer's spans carry the theme's colours. */
async function waitForHighlighting(kind: "code" | "diff") {
  await page.locator(`${view(kind)} [data-line] span[style*="--syntax"]`).first().waitFor({ timeout: 20_000 })
}

const events = () => page.evaluate(() => window.codeViews.events)
const rendered = () => page.evaluate(() => ({ ...window.codeViews.rendered }))

async function textOfLine(kind: "code" | "diff", line: number, nth = 0) {
  const row = page.locator(`${view(kind)} [data-content] [data-line="${line}"]`).nth(nth)
  const box = await row.boundingBox()
  if (!box) throw new Error(`line ${line} is not visible`)
  return { x: box.x + 40, y: box.y + box.height / 2 }
}

const selectedLines = (kind: "code" | "diff") =>
  page
    .locator(`${view(kind)} [data-content] [data-selected-line]`)
    .evaluateAll((rows) => rows.map((row) => Number(row.getAttribute("data-line"))))

const commentedLines = (kind: "code" | "diff") =>
  page
    .locator(`${view(kind)} [data-content] [data-comment-selected]`)
    .evaluateAll((rows) => rows.map((row) => Number(row.getAttribute("data-line"))))

describe("rendering", () => {
  it("reports one render per generation, also when highlighting draws again", async () => {
    expect(await rendered()).toEqual({ code: 1, diff: 1 })
    await page.evaluate(() => window.codeViews.setCodeContents("const replaced = 1\nconst again = 2\n"))
    await expect.poll(rendered).toEqual({ code: 2, diff: 1 })
    await page.locator(`${view("code")} [data-line="2"] span[style*="--syntax"]`).first().waitFor()
    await page.waitForTimeout(300)
    expect(await rendered()).toEqual({ code: 2, diff: 1 })
  })

  it("draws markup in the code as text", async () => {
    const row = page.locator(`${view("code")} [data-line="14"]`)
    expect(await row.textContent()).toContain('"<img src=x onerror=window.__codeViewsInjected=1>"')
    expect(await page.locator(`${view("code")} img`).count()).toBe(0)
    expect(await page.evaluate(() => window.__codeViewsInjected)).toBeUndefined()
  })

  it("follows the page's colour scheme", async () => {
    const colours = () =>
      page.locator(`${view("code")} [data-line="4"]`).evaluate((row) => {
        const style = getComputedStyle(row)
        return `${style.color} ${style.backgroundColor}`
      })
    await page.evaluate(() => window.codeViews.setScheme("light"))
    const light = await colours()
    await page.evaluate(() => window.codeViews.setScheme("dark"))
    await expect.poll(() => page.locator(`${view("code")} diffs-container`).getAttribute("data-color-scheme")).toBe("dark")
    expect(await colours()).not.toBe(light)
    await page.evaluate(() => window.codeViews.setScheme("none"))
    await expect.poll(() => page.locator(`${view("code")} diffs-container`).getAttribute("data-color-scheme")).toBeNull()
  })

  it("hides the diff's line numbers on a window 640 px wide or narrower", async () => {
    const hidden = () => page.locator(`${view("diff")} pre`).evaluate((pre) => pre.hasAttribute("data-disable-line-numbers"))
    const numberWidth = () =>
      page.locator(`${view("diff")} [data-column-number]`).first().evaluate((cell) => cell.getBoundingClientRect().width)
    expect(await hidden()).toBe(false)
    const wide = await numberWidth()
    await page.setViewportSize({ width: 620, height: 900 })
    await expect.poll(hidden).toBe(true)
    expect(await numberWidth()).toBeLessThan(wide / 2)
    await page.setViewportSize({ width: 1100, height: 900 })
    await expect.poll(hidden).toBe(false)
  })
})

describe("line selection", () => {
  it("selects one line with a click on its text and reports the end at once", async () => {
    const at = await textOfLine("code", 10)
    await page.mouse.click(at.x, at.y)
    await expect.poll(() => selectedLines("code")).toEqual([10])
    expect(await events()).toContain('code-end {"start":10,"end":10}')
  })

  it("selects the lines a drag over the text covers, in either direction", async () => {
    const from = await textOfLine("code", 7)
    const to = await textOfLine("code", 3)
    await page.mouse.move(from.x, from.y)
    await page.mouse.down()
    await page.mouse.move(to.x, to.y, { steps: 6 })
    await page.mouse.up()
    await expect.poll(() => selectedLines("code")).toEqual([3, 4, 5, 6, 7])
    await expect.poll(events).toContain('code-end {"start":3,"end":7}')
  })

  it("shows a diff range given bottom-up from its top, with the sides swapped", async () => {
    await page.evaluate(() =>
      window.codeViews.setDiffSelection({ start: 12, end: 8, side: "additions", endSide: "deletions" }),
    )
    await expect.poll(events).toContain('diff-selected {"start":8,"end":12,"side":"deletions","endSide":"additions"}')
    expect((await selectedLines("diff")).length).toBe(10)
  })

  it("clears a diff selection naming a line the diff lacks", async () => {
    await page.evaluate(() => window.codeViews.setDiffSelection({ start: 9, end: 9 }))
    await expect.poll(() => selectedLines("diff")).toEqual([9])
    await page.evaluate(() => window.codeViews.setDiffSelection({ start: 9, end: 400 }))
    await expect.poll(() => selectedLines("diff")).toEqual([])
  })
})

describe("marks across redraws", () => {
  it("keeps commented rows and the selection when the contents are drawn again", async () => {
    await page.evaluate(() => window.codeViews.setCodeSelection({ start: 2, end: 3 }))
    await expect.poll(() => selectedLines("code")).toEqual([2, 3])
    expect(await commentedLines("code")).toEqual([4, 5, 6])
    // Same text again under a new name: a new render, plain first and highlighted after.
    await page.evaluate(() => window.codeViews.setCodeContents(`${window.codeViews.events.length}\n${"x\n".repeat(30)}`))
    await expect.poll(rendered).toEqual({ code: 2, diff: 1 })
    await expect.poll(() => commentedLines("code")).toEqual([4, 5, 6])
    await expect.poll(() => selectedLines("code")).toEqual([2, 3])
  })

  it("marks diff comments and moves them with the ranges", async () => {
    await page.evaluate(() => window.codeViews.setDiffCommented([{ start: 9, end: 10, side: "additions" }]))
    await expect.poll(() => commentedLines("diff")).toEqual([9, 10])
    await page.evaluate(() => window.codeViews.setDiffStyle("split"))
    await expect.poll(() => page.locator(`${view("diff")} pre`).getAttribute("data-diff-type")).toBe("split")
    // Side by side, the old lines 9 and 10 share the rows of the new ones.
    await expect.poll(() => commentedLines("diff")).toEqual([9, 10, 9, 10])
  })
})

describe("find", () => {
  const bar = () => page.locator('[data-component="code-find"]')
  const counter = () => bar().locator('[data-slot="code-find-count"]').textContent()

  async function openFind() {
    await page.locator(view("code")).focus()
    await page.keyboard.press("Control+f")
    await bar().waitFor()
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("data-slot"))).toBe("code-find-input")
  }

  it("marks matches with CSS highlights and steps through them with wrap-around", async () => {
    await openFind()
    await page.keyboard.type("NEEDLE")
    await expect.poll(counter).toBe("1/4")
    const sizes = () =>
      page.evaluate(() => [CSS.highlights.get("ferncast-find-current")?.size, CSS.highlights.get("ferncast-find")?.size])
    expect(await sizes()).toEqual([1, 3])
    await page.keyboard.press("Shift+Enter")
    expect(await counter()).toBe("4/4")
    await page.keyboard.press("Enter")
    expect(await counter()).toBe("1/4")
    await page.keyboard.press("Control+g")
    expect(await counter()).toBe("2/4")

    await page.keyboard.press("Control+a")
    await page.keyboard.type("   ")
    await expect.poll(counter).toBe("0/0")
    expect(await sizes()).toEqual([undefined, undefined])
    expect(await bar().locator('[data-slot="code-find-next"]').isDisabled()).toBe(true)

    await page.keyboard.press("Escape")
    await expect.poll(() => bar().count()).toBe(0)
  })

  it("searches the new contents from the first match after a redraw", async () => {
    await openFind()
    await page.keyboard.type("needle")
    await page.keyboard.press("Enter")
    expect(await counter()).toBe("2/4")
    await page.evaluate(() => window.codeViews.setCodeContents("needle\nneedle needle\n"))
    await expect.poll(counter).toBe("1/3")
    // Highlighting draws the rows again; the marks are on the new rows, not on detached ones.
    await page.locator(`${view("code")} [data-line="1"] span[style*="--syntax"]`).first().waitFor()
    await page.waitForTimeout(200)
    const connected = await page.evaluate(() =>
      [...(CSS.highlights.get("ferncast-find") as unknown as Set<Range>)].every((range) => range.startContainer.isConnected),
    )
    expect(connected).toBe(true)
  })

  it("takes what is typed before the next frame into the field and does not select it", async () => {
    await page.locator(view("code")).focus()
    // Ctrl+F and typing in one task, before any frame: the field holds the focus at once, and the
    // frame after opening leaves the caret after the typed text (a selection would let the next
    // key replace it).
    const seen = await page.evaluate(async () => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "f", ctrlKey: true, bubbles: true, cancelable: true }))
      const field = document.activeElement as HTMLInputElement | null
      const slot = field?.getAttribute("data-slot")
      if (!field || slot !== "code-find-input") return { slot }
      field.value = "NEEDLE"
      field.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "insertText", data: "NEEDLE" }))
      field.setSelectionRange(6, 6)
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))
      return { slot, selection: [field.selectionStart, field.selectionEnd] }
    })
    expect(seen).toEqual({ slot: "code-find-input", selection: [6, 6] })
    await expect.poll(counter).toBe("1/4")
  })

  it("draws boxes over the matches in a web view without the Highlight API", async () => {
    await page.evaluate(() => {
      // biome-ignore lint: the test removes the API the page would otherwise use.
      delete (globalThis as { Highlight?: unknown }).Highlight
    })
    await openFind()
    await page.keyboard.type("needle")
    await expect.poll(counter).toBe("1/4")
    const boxes = page.locator('[data-slot="code-find-layer"] > *')
    await expect.poll(() => boxes.count()).toBe(4)
    expect(await page.locator('[data-slot="code-find-layer"] [data-slot="find-mark-current"]').count()).toBe(1)
    const current = await page.locator('[data-slot="find-mark-current"]').boundingBox()
    const word = await page.locator(`${view("code")} [data-line="16"]`).boundingBox()
    expect(current && word && Math.abs(current.y - word.y) < word.height).toBe(true)
  })
})

describe("line comments beside the code", () => {
  it("submits a comment with Enter and keeps its text as text", async () => {
    const textarea = page.locator('[data-slot="line-comment-textarea"]')
    await textarea.click()
    await textarea.fill("<b>not bold</b>")
    await page.keyboard.press("Enter")
    await expect.poll(() => page.getByTestId("comments").locator("li").allTextContents()).toEqual(["<b>not bold</b>"])
    expect(await textarea.inputValue()).toBe("")
  })
})

describe("large changes", () => {
  it("draws a change of a 6,000-line file computed by the fast line diff", async () => {
    await page.goto(`${inject("codeViewsUrl")}?big=6000&changes=12`, { waitUntil: "commit" })
    await expect.poll(rendered, { timeout: 60_000 }).toEqual({ code: 0, diff: 1 })
    const rows = (type: string) => page.locator(`${view("diff")} [data-content] [data-line-type="${type}"]`).count()
    expect(await rows("change-addition")).toBe(12)
    expect(await rows("change-deletion")).toBe(12)
    const firstAdded = page.locator(`${view("diff")} [data-content] [data-line-type="change-addition"]`).first()
    expect(await firstAdded.textContent()).toContain("// changed")
  })
})
