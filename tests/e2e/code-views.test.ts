// The code views in the real window (WebKitGTK): the fixture page that test builds pack under
// /__test__/code-views/, driven through WebKitWebDriver. What the web view offers (module workers,
// colour functions, CSS highlights and selections in shadow roots) is written to
// test-results/code-views-probe.json; the screenshots stay beside it.

import { mkdirSync, writeFileSync } from "node:fs"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { launchApp, pressWithControl, repoRoot, type RunningApp, screenshot, waitOnPage } from "./harness"
import { drag, typeText } from "./input"

const FIXTURE = "app://localhost/__test__/code-views/index.html"
let app: RunningApp

beforeAll(async () => {
  app = await launchApp()
  await app.session.command("POST", "/url", { url: FIXTURE })
  await waitOnPage(app, "return window.codeViews && window.codeViews.probe", 30_000)
})
afterAll(async () => {
  await app?.stop()
})

const highlighted = (kind: "code" | "diff") =>
  waitOnPage(
    app,
    `return !!document.querySelector('[data-component="${kind}"] diffs-container')?.shadowRoot?.querySelector('[data-line] span[style*="--syntax"]')`,
    20_000,
  )

const linesMarked = (attribute: string) =>
  app.session.execute<number[]>(
    `const root = document.querySelector('[data-component="code"] diffs-container').shadowRoot
     return [...root.querySelectorAll('[data-content] [${attribute}]')].map((row) => Number(row.getAttribute('data-line')))`,
  )

/** The middle of a line's text in the code view, in viewport pixels. */
const pointOfLine = (line: number) =>
  app.session.execute<{ x: number; y: number }>(
    `const root = document.querySelector('[data-component="code"] diffs-container').shadowRoot
     const row = root.querySelector('[data-content] [data-line="${line}"]')
     const box = row.getBoundingClientRect()
     return { x: Math.round(box.left + 40), y: Math.round(box.top + box.height / 2) }`,
  )

describe("code views in the real window", () => {
  it("records what the web view offers and highlights code in module workers", async () => {
    const probe = await app.session.execute<Record<string, unknown>>("return window.codeViews.probe")
    mkdirSync(join(repoRoot, "test-results"), { recursive: true })
    writeFileSync(join(repoRoot, "test-results/code-views-probe.json"), `${JSON.stringify(probe, null, 2)}\n`)
    console.log("code views probe:", JSON.stringify(probe))
    expect(probe.moduleWorker).toBe(true)
    await highlighted("code")
    await highlighted("diff")
    expect(await app.session.execute("return window.__codeViewsInjected")).toBeNull()
    expect(await app.session.execute("return window.codeViews.rendered")).toEqual({ code: 1, diff: 1 })
    expect(await linesMarked("data-comment-selected")).toEqual([4, 5, 6])
    await app.session.execute('window.codeViews.setScheme("light")')
    await screenshot(app, "code-views-light")
  })

  it("selects lines by dragging over the text", async () => {
    // From inside one long line to inside another. Where the text selection ends is WebKit's
    // choice (the start of line 14 may count as the end of line 13), so the end is read back.
    await app.session.execute(
      `document.querySelector('[data-component="code"] diffs-container').shadowRoot.querySelector('[data-content] [data-line="12"]').scrollIntoView({ block: "center" })`,
    )
    await drag(app, await pointOfLine(10), await pointOfLine(14))
    const ends = () =>
      app.session.execute<string[]>(`return window.codeViews.events.filter((event) => event.startsWith("code-end {"))`)
    await expect.poll(ends, { timeout: 5_000 }).toHaveLength(1)
    const reported = JSON.parse((await ends())[0]!.slice("code-end ".length)) as { start: number; end: number }
    expect(reported.start).toBe(10)
    expect(reported.end).toBeGreaterThanOrEqual(13)
    const lines = Array.from({ length: reported.end - 9 }, (_, index) => 10 + index)
    expect(await linesMarked("data-selected-line")).toEqual(lines)
    await screenshot(app, "code-views-drag")
  })

  it("submits a line comment with Enter", async () => {
    await app.session.execute(`document.querySelector('[data-slot="line-comment-textarea"]').focus()`)
    await typeText(app, "Looks right\uE007")
    await waitOnPage(app, `return window.codeViews.comments.includes("Looks right")`, 5_000)
  })

  it("finds text with Ctrl+F and marks every match", async () => {
    await app.session.execute(`document.querySelector('[data-component="code"]').focus()`)
    await pressWithControl(app.session, "f")
    await waitOnPage(app, `return document.activeElement?.getAttribute("data-slot") === "code-find-input"`, 5_000)
    await typeText(app, "needle")
    const counter = `return document.querySelector('[data-slot="code-find-count"]')?.textContent`
    expect(await waitOnPage(app, `${counter} === "1/4" && "1/4"`, 5_000)).toBe("1/4")
    await typeText(app, "\uE007")
    expect(await app.session.execute(counter)).toBe("2/4")
    const marks = await app.session.execute<number>(
      `return CSS.highlights ? (CSS.highlights.get("ferncast-find")?.size ?? 0) + (CSS.highlights.get("ferncast-find-current")?.size ?? 0)
         : document.querySelectorAll('[data-slot="code-find-layer"] > *').length`,
    )
    expect(marks).toBe(4)
    await screenshot(app, "code-views-find")
  })

  it("follows the dark scheme", async () => {
    await app.session.execute('window.codeViews.setScheme("dark")')
    await waitOnPage(
      app,
      `return document.querySelector('[data-component="code"] diffs-container').getAttribute("data-color-scheme") === "dark"`,
    )
    await new Promise((resolve) => setTimeout(resolve, 300))
    await screenshot(app, "code-views-dark")
  })

  it("draws a 20,000-line file in a window of rows, and finds and shows a match far down", async () => {
    await app.session.command("POST", "/url", { url: `${FIXTURE}?big=20000` })
    await waitOnPage(app, "return window.codeViews?.rendered.code === 1", 60_000)
    const shadow = `document.querySelector('[data-component="code"] diffs-container').shadowRoot`
    const drawnRows = () => app.session.execute<number>(`return ${shadow}.querySelectorAll('[data-content] [data-line]').length`)
    expect(await drawnRows()).toBeLessThan(400)

    await app.session.execute(`document.querySelector('[data-component="code"]').focus()`)
    await pressWithControl(app.session, "f")
    await waitOnPage(app, `return document.activeElement?.getAttribute("data-slot") === "code-find-input"`, 5_000)
    await typeText(app, "value1999\uE007")
    const counter = `return document.querySelector('[data-slot="code-find-count"]')?.textContent`
    expect(await waitOnPage(app, `${counter} === "2/10" && "2/10"`, 10_000)).toBe("2/10")
    // Line 19991 was not drawn when the search began: the view scrolled to it and drew it.
    const shown = await waitOnPage<boolean>(
      app,
      `const row = ${shadow}.querySelector('[data-content] [data-line="19991"]')
       if (!row || !row.querySelector('span[style*="--syntax"]')) return false
       const box = row.getBoundingClientRect()
       return box.top >= 0 && box.bottom <= window.innerHeight`,
      30_000,
    )
    expect(shown).toBe(true)
    expect(await drawnRows()).toBeLessThan(400)
    await screenshot(app, "code-views-large-find")
  })
})
