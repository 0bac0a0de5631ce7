import { mkdtempSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import type { Page } from "playwright-core"
import { afterAll, afterEach, describe, expect, inject, it } from "vitest"
import { openFixturePage, useChromium } from "./fixture-page"

const chromium = useChromium()
let page: Page

afterEach(async () => {
  await page?.close()
})

const EDITOR = "[data-component=prompt-input]"

async function open(query = "") {
  const opened = await openFixturePage(chromium(), `${inject("promptUrl")}${query}`)
  page = opened.page
  await page.locator(EDITOR).waitFor()
  await page.locator(EDITOR).click()
  expect(opened.errors).toEqual([])
}

const editor = () => page.locator(EDITOR)
const attribute = (name: string) => editor().getAttribute(name)
const sent = () => page.evaluate(() => window.promptFixture.sent.filter((call) => call.route.endsWith("/message")))
const caret = () =>
  page.evaluate((selector) => {
    const root = document.querySelector(selector)!
    const selection = window.getSelection()!
    const range = document.createRange()
    range.setStart(root, 0)
    range.setEnd(selection.anchorNode!, selection.anchorOffset)
    // Offsets count text without zero-width spaces and 1 per line break.
    let offset = 0
    const walk = (node: Node) => {
      if (node.nodeType === Node.TEXT_NODE) offset += (node.textContent ?? "").replaceAll("\u200B", "").length
      else if (node.nodeName === "BR") offset += 1
      else node.childNodes.forEach(walk)
    }
    walk(range.cloneContents())
    return offset
  }, EDITOR)

describe("the prompt editor", () => {
  it("hands '@' and '/' with their queries to the popovers, and closes them on a blank", async () => {
    await open()
    await page.keyboard.type("look at @src")
    expect(await attribute("data-popover")).toBe("at")
    expect(await attribute("data-query")).toBe("src")
    await page.keyboard.type(" ")
    expect(await attribute("data-popover")).toBeNull()

    await page.keyboard.press("Control+A")
    await page.keyboard.press("Backspace")
    await page.keyboard.type("/rev")
    expect(await attribute("data-popover")).toBe("slash")
    expect(await attribute("data-query")).toBe("rev")
    await page.keyboard.type(" it")
    expect(await attribute("data-popover")).toBeNull()
  })

  it("switches to shell mode on '!' at the start without typing it; Backspace on the empty prompt leaves it", async () => {
    await open()
    await page.keyboard.type("!")
    expect(await attribute("data-mode")).toBe("shell")
    expect(await editor().innerText()).toBe("")
    await page.keyboard.type("ls")
    await page.keyboard.press("Backspace")
    await page.keyboard.press("Backspace")
    expect(await attribute("data-mode")).toBe("shell")
    await page.keyboard.press("Backspace")
    expect(await attribute("data-mode")).toBe("normal")
    await page.keyboard.type("a!")
    expect(await editor().innerText()).toBe("a!")
  })

  it("Shift+Enter makes reachable empty lines while the stored prompt stays empty, then keeps them before text", async () => {
    await open()
    await page.keyboard.press("Shift+Enter")
    await page.keyboard.press("Shift+Enter")
    await expect.poll(caret).toBe(2)
    expect(await page.locator("[data-action=prompt-submit]").isDisabled()).toBe(true)
    await page.keyboard.type("x")
    await expect.poll(() => page.locator("[data-action=prompt-submit]").isDisabled()).toBe(false)
    await page.keyboard.press("Enter")
    await expect.poll(async () => (await sent()).length).toBe(1)
    const [call] = await sent()
    expect((call!.body as { parts: Array<{ text?: string }> }).parts[0]!.text).toBe("\n\nx")
  })

  it("moves the caret over pills as whole units and never into them", async () => {
    await open("?draft=pills")
    await expect.poll(() => page.locator("[data-type=file]").count()).toBe(2)
    await page.keyboard.press("End")
    const end = await caret()
    expect(end).toBe("see @a.ts and @b.ts".length)
    await page.keyboard.press("ArrowLeft")
    expect(await caret()).toBe(end - "@b.ts".length)
    await page.keyboard.type("X")
    expect(await editor().innerText()).toBe("see @a.ts and X@b.ts")
    expect(await page.locator("[data-type=file]").count()).toBe(2)
    await page.keyboard.press("Home")
    await page.keyboard.press("Backspace")
    expect(await page.locator("[data-type=file]").count()).toBe(2)
  })

  it("typing keeps the editor's nodes, so the caret never jumps", async () => {
    await open()
    await page.keyboard.type("abc")
    await page.evaluate((selector) => {
      ;(window as unknown as { firstNode: Node }).firstNode = document.querySelector(selector)!.firstChild!
    }, EDITOR)
    await page.keyboard.press("ArrowLeft")
    await page.keyboard.type("XY")
    expect(await editor().innerText()).toBe("abXYc")
    expect(await caret()).toBe(4)
    const same = await page.evaluate(
      (selector) => (window as unknown as { firstNode: Node }).firstNode === document.querySelector(selector)!.firstChild,
      EDITOR,
    )
    expect(same).toBe(true)
  })

  it("Enter while an input method composes does not send; after the composition it does", async () => {
    await open()
    await page.keyboard.type("nihao")
    await page.evaluate((selector) => document.querySelector(selector)!.dispatchEvent(new CompositionEvent("compositionstart")), EDITOR)
    await page.keyboard.press("Enter")
    await page.waitForTimeout(100)
    expect(await sent()).toEqual([])
    await page.evaluate((selector) => document.querySelector(selector)!.dispatchEvent(new CompositionEvent("compositionend")), EDITOR)
    await page.keyboard.press("Enter")
    await expect.poll(async () => (await sent()).length).toBe(1)
    await expect.poll(() => page.locator("[data-message-id]").count()).toBe(1)
  })

  it("keeps the caret 12 pixels inside the editor's scroll box", async () => {
    await open()
    for (let line = 0; line < 30; line++) {
      await page.keyboard.type(`line ${line}`)
      await page.keyboard.press("Shift+Enter")
    }
    const measure = () =>
      page.evaluate((selector) => {
        const box = document.querySelector(selector)!.getBoundingClientRect()
        const rect = window.getSelection()!.getRangeAt(0).getBoundingClientRect()
        return { box: { top: box.top, bottom: box.bottom, height: box.height }, caret: { top: rect.top, bottom: rect.bottom } }
      }, EDITOR)
    await page.waitForTimeout(50)
    const atEnd = await measure()
    expect(atEnd.box.height).toBeLessThanOrEqual(240)
    expect(atEnd.caret.bottom).toBeLessThanOrEqual(atEnd.box.bottom - 12 + 1)
    // Up into the middle of the text, where the box can scroll either way; typing there keeps the margin.
    for (let step = 0; step < 18; step++) await page.keyboard.press("ArrowUp")
    await page.keyboard.type("a")
    await page.waitForTimeout(50)
    const atStart = await measure()
    expect(await editor().evaluate((node) => node.scrollTop)).toBeGreaterThan(0)
    expect(atStart.caret.top).toBeGreaterThanOrEqual(atStart.box.top + 12 - 1)
  })
})

describe("the prompt's popovers", () => {
  const popover = () => page.locator("[data-component=prompt-popover]")
  const rows = () => popover().locator("[data-slot=prompt-popover-item]")
  const activeKey = () => popover().locator("[data-active]").getAttribute("data-key")

  it("'@' lists the sub-agent and at most ten entries; Tab puts a file pill in place of the query", async () => {
    await open()
    await page.keyboard.type("see @")
    await expect.poll(() => rows().count()).toBe(10)
    expect(await rows().first().getAttribute("data-key")).toBe("agent:explore")
    expect(await popover().locator("[data-key='agent:secret'], [data-key='agent:build']").count()).toBe(0)

    await page.keyboard.type("lib")
    await expect.poll(activeKey).toBe("file:src/lib-0.ts")
    await page.keyboard.press("ArrowDown")
    expect(await activeKey()).toBe("file:src/lib-1.ts")
    await page.keyboard.press("Tab")
    expect(await popover().count()).toBe(0)
    expect(await page.locator("[data-type=file]").getAttribute("data-path")).toBe("src/lib-1.ts")
    expect(await editor().innerText()).toBe("see @src/lib-1.ts ")
    expect(await caret()).toBe("see @src/lib-1.ts ".length)
  })

  it("text typed right after a pill opens nothing; an '@' typed there replaces only its own query", async () => {
    await open("?draft=pills")
    await expect.poll(() => page.locator("[data-type=file]").count()).toBe(2)
    await page.keyboard.press("End")
    await page.keyboard.type("x")
    expect(await attribute("data-popover")).toBeNull()
    await page.keyboard.type("@lib")
    expect(await attribute("data-query")).toBe("lib")
    await expect.poll(activeKey).toBe("file:src/lib-0.ts")
    await page.keyboard.press("Tab")
    const paths = await page.locator("[data-type=file]").evaluateAll((pills) => pills.map((pill) => (pill as HTMLElement).dataset.path))
    expect(paths).toEqual(["a.ts", "b.ts", "src/lib-0.ts"])
    expect(await editor().innerText()).toBe("see @a.ts and @b.tsx@src/lib-0.ts ")
  })

  it("arrows wrap, hovering makes an entry active, and a press keeps the editor's focus and caret", async () => {
    await open()
    await page.keyboard.type("@q")
    // The answer for "@" alone also fills ten rows: wait for the one for "q".
    await expect.poll(() => rows().last().getAttribute("data-key")).toBe("file:src/q-9.ts")
    await page.keyboard.press("ArrowUp")
    expect(await activeKey()).toBe("file:src/q-9.ts")
    await page.keyboard.press("Control+n")
    expect(await activeKey()).toBe("file:src/q-0.ts")

    const box = (await rows().nth(2).boundingBox())!
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
    expect(await activeKey()).toBe("file:src/q-2.ts")
    await page.mouse.down()
    expect(await page.evaluate(() => document.activeElement?.getAttribute("data-component"))).toBe("prompt-input")
    expect(await caret()).toBe(2)
    await page.mouse.up()
    expect(await page.locator("[data-type=file]").getAttribute("data-path")).toBe("src/q-2.ts")
  })

  it("'/' lists server commands with their badges before application commands", async () => {
    await open()
    await page.keyboard.type("/")
    await expect.poll(() => rows().first().getAttribute("data-key")).toBe("custom.review")
    const keys = await rows().evaluateAll((elements) => elements.map((element) => element.getAttribute("data-key")))
    expect(keys.slice(0, 2)).toEqual(["custom.review", "custom.release-notes"])
    expect(keys.slice(2).every((key) => !key!.startsWith("custom."))).toBe(true)
    expect(await rows().nth(0).locator("[data-slot=prompt-slash-badge]").count()).toBe(0)
    expect(await rows().nth(1).locator("[data-slot=prompt-slash-badge]").innerText()).toBe("skill")
  })

  it("a server command becomes '/name ' with the caret at the end; an application command empties the prompt and runs", async () => {
    await open()
    await page.keyboard.type("/rev")
    await expect.poll(activeKey).toBe("custom.review")
    await page.keyboard.press("Tab")
    expect(await editor().innerText()).toBe("/review ")
    expect(await caret()).toBe("/review ".length)
    expect(await popover().count()).toBe(0)

    await page.keyboard.press("Control+A")
    await page.keyboard.press("Backspace")
    await page.keyboard.type("/open")
    await expect.poll(activeKey).toBe("file.open")
    await page.keyboard.press("Enter")
    await expect.poll(() => page.locator("[role=dialog]").count()).toBe(1)
    expect(await editor().innerText()).toBe("")
    expect(await sent()).toEqual([])
  })
})

describe("the prompt's attachments", () => {
  const tiles = () => page.locator("[data-slot=prompt-attachment]")
  const toastTexts = () => page.locator("[data-component=toast]").allInnerTexts()
  const scratch = mkdtempSync(join(tmpdir(), "larkspan-picker-"))
  afterAll(() => rmSync(scratch, { recursive: true, force: true }))
  const hugePng = () => {
    const path = join(scratch, "huge.png")
    writeFileSync(path, Buffer.alloc(6 * 1024 * 1024))
    return path
  }
  const PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==", "base64")

  it("the picker attaches an image and refuses an oversized image and a text file, each with a toast naming it", async () => {
    await open()
    const input = page.locator("[data-slot=prompt-file-input]")
    await input.setInputFiles({ name: "dot.png", mimeType: "image/png", buffer: PNG })
    // Handed over as a path: six MiB sent through the browser protocol take seconds on a busy machine.
    await input.setInputFiles(hugePng())
    await input.setInputFiles({ name: "notes.txt", mimeType: "text/plain", buffer: Buffer.from("hello") })
    await expect.poll(() => tiles().count()).toBe(1)
    expect(await tiles().getAttribute("data-filename")).toBe("dot.png")
    await expect.poll(async () => (await toastTexts()).join("\n")).toContain("huge.png is larger than 5 MiB")
    expect((await toastTexts()).join("\n")).toContain("notes.txt is not an image")

    await tiles().hover()
    await page.locator("[data-action=prompt-attachment-remove]").click()
    await expect.poll(() => tiles().count()).toBe(0)
  })

  it("pasting files attaches the supported ones and names the rest; pasted text lands at the caret", async () => {
    await open()
    await page.keyboard.type("ab")
    await page.keyboard.press("ArrowLeft")
    const paste = (files: Array<{ name: string; type: string }>, text: string) =>
      page.evaluate(
        ({ selector, files, text }) => {
          const data = new DataTransfer()
          for (const file of files) data.items.add(new File(["x"], file.name, { type: file.type }))
          if (text) data.setData("text/plain", text)
          document.querySelector(selector)!.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }))
        },
        { selector: EDITOR, files, text },
      )
    await paste([], "X\nY")
    expect(await editor().innerText()).toBe("aX\nYb")
    await paste([{ name: "shot.webp", type: "image/webp" }, { name: "data.csv", type: "text/csv" }], "")
    await expect.poll(() => tiles().count()).toBe(1)
    await expect.poll(async () => (await toastTexts()).join("\n")).toContain("data.csv is not an image")
    expect(await editor().innerText()).toBe("aX\nYb")
  })
})
