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
