import type { Page } from "playwright-core"
import { beforeEach, describe, expect, inject, it } from "vitest"
import { openFixturePage, useChromium } from "./fixture-page"

const chromium = useChromium()
let page: Page

beforeEach(async () => {
  const opened = await openFixturePage(chromium(), inject("commandsUrl"))
  page = opened.page
  await page.getByTestId("commands-ready").waitFor()
  expect(opened.errors).toEqual([])
})

const ran = () => page.evaluate(() => [...window.commandsFixture.ran])
type Fixture = Window["commandsFixture"]
type Method = { [K in keyof Fixture]: Fixture[K] extends (...args: never[]) => unknown ? K : never }[keyof Fixture]
/** Calls one of the fixture's functions in the page. */
const call = (name: Method, ...args: unknown[]) =>
  page.evaluate(
    ([method, values]) => (window.commandsFixture[method] as (...a: unknown[]) => unknown)(...values),
    [name, args] as const,
  )
const previews = () => page.evaluate(() => [...window.commandsFixture.previews])

/** Whether the press's default action was cancelled, as seen by a listener that runs after the registry's. */
async function pressSeen(keys: string): Promise<boolean> {
  await page.evaluate(() => {
    const w = window as unknown as { lastPrevented?: boolean }
    w.lastPrevented = undefined
    // The last key down of the chord is its main key; the modifiers go down before it.
    window.addEventListener("keydown", (event) => (w.lastPrevented = event.defaultPrevented))
  })
  await page.keyboard.press(keys)
  return page.evaluate(() => (window as unknown as { lastPrevented?: boolean }).lastPrevented === true)
}

describe("key dispatch", () => {
  it("runs nothing while a dialog is open, the palette key included", async () => {
    await call("registerPalette")
    await call("openDialog")
    await page.getByText("plain", { exact: true }).waitFor()
    await page.keyboard.press("Control+K")
    await page.keyboard.press("Control+Shift+P")
    expect(await ran()).toEqual([])
    expect(await page.locator("[data-component=dialog-select-file]").count()).toBe(0)
    await call("closeDialog")
    await page.locator("[data-component=dialog]").waitFor({ state: "detached" })
    // The host keeps a closing dialog for its 100 ms exit; keys count as under a dialog until then.
    await page.waitForTimeout(150)
    await page.keyboard.press("Control+K")
    expect(await ran()).toEqual(["fixture.run:keybind"])
  })

  it("cancels the palette key's default even with nothing to open", async () => {
    expect(await pressSeen("Control+Shift+P")).toBe(true)
    expect(await pressSeen("Control+Shift+Y")).toBe(false)
  })

  it("lets a capture-phase listener that stops the key win", async () => {
    await call("stopper", true)
    await page.keyboard.press("Control+G")
    await call("stopper", false)
    await page.keyboard.press("Control+G")
    expect(await ran()).toEqual(["stopper", "fixture.go:keybind"])
  })

  it("leaves a bare key to a focused text field", async () => {
    await page.getByTestId("field").focus()
    await page.keyboard.press("b")
    expect(await page.getByTestId("field").inputValue()).toBe("b")
    await page.keyboard.press("Control+K")
    await page.getByTestId("field").blur()
    await page.keyboard.press("b")
    expect(await ran()).toEqual(["fixture.run:keybind", "fixture.bare:keybind"])
  })
})

describe("the palette", () => {
  it("undoes a highlighted command's preview when it closes without a choice, and keeps it on a choice", async () => {
    await call("registerPalette")
    await page.keyboard.press("Control+Shift+P")
    const row = page.locator('[data-component=dialog-select-file] [data-key="command:session.new"]')
    await row.waitFor()
    await expect.poll(() => previews()).toEqual(["apply"])
    await page.keyboard.press("Escape")
    await page.locator("[data-component=dialog-select-file]").waitFor({ state: "detached" })
    expect(await previews()).toEqual(["apply", "undo"])

    await page.waitForTimeout(150) // the host's exit time, during which keys still count as under a dialog
    await page.keyboard.press("Control+Shift+P")
    await row.waitFor()
    await expect.poll(() => previews().then((list) => list.length)).toBe(3)
    await page.keyboard.press("Enter")
    await page.locator("[data-component=dialog-select-file]").waitFor({ state: "detached" })
    expect(await previews()).toEqual(["apply", "undo", "apply"])
    expect(await ran()).toEqual(["session.new:palette"])
  })
})

describe("the palette while the file search answers", () => {
  it("shows what it has at once, stays busy until the answer, and drops an older query's late answer", async () => {
    await call("registerPalette")
    await page.keyboard.press("Control+Shift+P")
    const palette = page.locator("[data-component=dialog-select-file]")
    const scroll = palette.locator("[data-slot=list-scroll]")
    await palette.locator("[data-slot=list-search-input]").waitFor()
    // The answers go out in this order: the newer query's first, then the held older one's.
    await call("holdFileSearch", [["src/newer-one.ts"], ["src/older-one.ts"]])
    await page.keyboard.type("r")
    // "Run the fixture" matches at once, while the held search keeps the list busy.
    await palette.locator('[data-key="command:fixture.run"]').waitFor()
    expect(await scroll.getAttribute("aria-busy")).toBe("true")

    await page.keyboard.type("o")
    await palette.locator('[data-key="file:src/newer-one.ts"]').waitFor()
    await expect.poll(() => scroll.getAttribute("aria-busy")).toBe(null)
    await call("releaseFileSearch")
    await page.waitForTimeout(100)
    expect(await palette.locator('[data-key^="file:"]').evaluateAll((rows) => rows.map((row) => row.getAttribute("data-key")))).toEqual([
      "file:src/newer-one.ts",
    ])
    expect(await scroll.getAttribute("aria-busy")).toBe(null)

    // "ro" had a whole answer: "ron" narrows it without asking (a request would wait, held).
    await call("holdFileSearch", [["src/not-asked.ts"]])
    await page.keyboard.type("n")
    await palette.locator('[data-key="file:src/newer-one.ts"]').waitFor()
    await page.waitForTimeout(100)
    expect(await scroll.getAttribute("aria-busy")).toBe(null)
    await call("releaseFileSearch")
  })
})

describe("the palette with hundreds of matches", () => {
  /** The drawn rows, the scroll area and the active row, as the page shows them. */
  const state = () =>
    page.evaluate(() => {
      const scroll = document.querySelector<HTMLElement>("[data-component=dialog-select-file] [data-slot=list-scroll]")!
      const box = scroll.getBoundingClientRect()
      const active = scroll.querySelector<HTMLElement>("[data-slot=list-item][data-active]")
      const shown = active?.getBoundingClientRect()
      // Every point down the view's middle lies on a row or a header: no blank where rows are missing.
      const gaps: number[] = []
      const x = box.left + box.width / 2
      for (let y = box.top + 2; y < box.bottom - 14; y += 8) {
        const hit = document.elementFromPoint(x, y)
        if (!hit?.closest("[data-slot=list-item], [data-slot=list-header]")) gaps.push(Math.round(y - box.top))
      }
      return {
        drawn: scroll.querySelectorAll("[data-slot=list-item]").length,
        scrollTop: scroll.scrollTop,
        atEnd: scroll.scrollTop + scroll.clientHeight >= scroll.scrollHeight - 2,
        scrollHeight: scroll.scrollHeight,
        active: active?.dataset.key,
        activeInView: !!shown && shown.top >= box.top - 1 && shown.bottom <= box.bottom + 1,
        firstKey: scroll.querySelector<HTMLElement>("[data-slot=list-item]")?.dataset.key,
        stuckOnTop: !!document.elementFromPoint(x, box.top + 2)?.closest("[data-slot=list-header][data-stuck]"),
        gaps,
      }
    })

  it("draws only the rows in view, and the arrows, the wheel and the headers reach every row", async () => {
    await call("loadBench", 300, 200, 500)
    await page.keyboard.press("Control+Shift+P")
    await page.locator("[data-component=dialog-select-file] [data-slot=list-search-input]").waitFor()
    await page.keyboard.type("comman")
    const scroll = page.locator("[data-component=dialog-select-file] [data-slot=list-scroll]")
    await expect.poll(() => scroll.getAttribute("aria-busy")).toBe(null)
    await scroll.locator("[data-slot=list-header]").first().waitFor()

    // 300 commands and 500 sessions match: the content is as tall as all of them, the page holds a few.
    const top = await state()
    expect(top.drawn).toBeLessThan(60)
    expect(top.scrollHeight).toBeGreaterThan(800 * 30)
    expect(top.active).toBe(top.firstKey)
    expect(top.gaps).toEqual([])

    // Up from the first row wraps to the last, which is drawn and brought into view.
    await page.keyboard.press("ArrowUp")
    await expect.poll(async () => (await state()).atEnd).toBe(true)
    const end = await state()
    expect(end).toMatchObject({ activeInView: true, gaps: [] })
    expect(end.active).not.toBe(top.active)
    expect(end.drawn).toBeLessThan(60)

    // Down wraps back to the first row at the top; thirty more rows down keep the active row in view.
    await page.keyboard.press("ArrowDown")
    await expect.poll(async () => (await state()).scrollTop).toBe(0)
    expect((await state()).active).toBe(top.active)
    for (let step = 0; step < 30; step++) await page.keyboard.press("ArrowDown")
    expect(await state()).toMatchObject({ activeInView: true, gaps: [] })

    // The wheel into the middle: the rows there are drawn, and the header of their group sticks.
    const box = (await scroll.boundingBox())!
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
    await page.mouse.wheel(0, 12_000)
    await expect.poll(async () => (await state()).scrollTop).toBeGreaterThan(10_000)
    await expect.poll(async () => (await state()).gaps).toEqual([])
    const middle = await state()
    expect(middle.stuckOnTop).toBe(true)
    expect(middle.drawn).toBeLessThan(60)
    expect(middle.atEnd).toBe(false)
  })
})

describe("the shortcut recorder", () => {
  it("takes keys before the dispatcher, and leaving mid-recording restores dispatch", async () => {
    await call("showKeybinds", true)
    const button = page.locator('[data-keybind-id="fixture.run"]')
    await button.click()
    await expect.poll(() => button.textContent()).toBe("Press keys")
    // Another command's key: recording goes on and neither command runs.
    await page.keyboard.press("Control+G")
    await page.keyboard.press("Control+K")
    expect(await ran()).toEqual([])
    expect(await call("suspended")).toBe(false)
    expect(await button.textContent()).toBe("Ctrl+K")

    await button.click()
    expect(await call("suspended")).toBe(true)
    await call("showKeybinds", false)
    expect(await call("suspended")).toBe(false)
    await page.keyboard.press("Control+K")
    expect(await ran()).toEqual(["fixture.run:keybind"])
  })
})

describe("the release notes", () => {
  it("pages with the arrow keys within its bounds and closes on Escape", async () => {
    await call("releaseNotes", 3)
    const title = page.locator("[data-slot=release-notes-title]")
    await expect.poll(() => title.textContent()).toBe("Page 1")
    for (const [key, expected] of [
      ["ArrowLeft", "Page 1"],
      ["ArrowRight", "Page 2"],
      ["ArrowRight", "Page 3"],
      ["ArrowRight", "Page 3"],
      ["ArrowLeft", "Page 2"],
    ]) {
      await page.keyboard.press(key as string)
      await expect.poll(() => title.textContent()).toBe(expected)
    }
    expect(await page.getByRole("button", { name: "Next" }).count()).toBe(1)
    await page.keyboard.press("Escape")
    await page.locator("[data-component=dialog-release-notes]").waitFor({ state: "detached" })
  })
})
