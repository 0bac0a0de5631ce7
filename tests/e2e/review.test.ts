// Reviewing the agent's changes in the real application: after `changes 12` the review lists the
// files with their badges and images, a diff expands and takes a line comment, the file tree marks
// the changed files and opens a file's tab, the header opens the context tab, and a narrow window
// shows the changes as unified diffs without a style switch.

import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { pressWithControl, type RunningApp, screenshot, waitOnPage } from "./harness"
import { drag, typeText } from "./input"
import { launchReviewApp, type ReviewApp, sessionWithChanges } from "./support/review-app"

let fixture: ReviewApp
let app: RunningApp

const review = "[data-component=session-review]"
const item = (path: string) => `${review} [data-slot=session-review-accordion-item][data-file="${path}"]`
const diffRoot = (path: string) => `document.querySelector('${item(path)} diffs-container')?.shadowRoot`
const CHANGED = "larkspan-changes/area-00/part-0/file-0003.ts"

const click = (selector: string) =>
  app.session.execute(`const node = document.querySelector(args[0]); if (!node) throw new Error("no " + args[0]); node.click()`, selector)

beforeAll(async () => {
  // Wide enough for the review beside the conversation and the tree (and the open-in button).
  fixture = await launchReviewApp("larkspan-review-")
  app = fixture.app
  await sessionWithChanges(fixture, "Review", "quick changes 12")
}, 120_000)

afterAll(async () => {
  await fixture?.stop()
})

describe("the review of a session's changes", () => {
  it("lists the twelve files with badges and the changed image", async () => {
    // The review panel opens from the header's toggle in the title bar's slot.
    const opened = await app.session.execute<string | null>(
      `return document.querySelector('#ferncast-titlebar-right [aria-controls=review-panel]')?.getAttribute('aria-expanded') ?? null`,
    )
    expect(opened).not.toBeNull()
    if (opened === "false") await click("#ferncast-titlebar-right [aria-controls=review-panel]")
    await waitOnPage(app, `return document.querySelectorAll(args[0]).length === 12`, 20_000, `${review} [data-slot=session-review-accordion-item]`)

    const badges = await app.session.execute<Record<string, string>>(
      `return Object.fromEntries([...document.querySelectorAll('${review} [data-slot=session-review-accordion-item]')]
        .map((node) => [node.dataset.file, node.querySelector('[data-slot=session-review-change]')?.dataset.type ?? "counter"]))`,
    )
    expect(badges["larkspan-changes/images/picture.png"]).toBe("modified")
    expect(badges["larkspan-changes/images/added.png"]).toBe("added")
    expect(Object.values(badges).filter((type) => type === "removed")).toHaveLength(1)
    expect(badges[CHANGED]).toBe("counter")

    // More than ten files start collapsed; the picture shows as an image once expanded.
    await click(`${item("larkspan-changes/images/picture.png")} [data-slot=session-review-accordion-trigger]`)
    const source = await waitOnPage<string>(
      app,
      `const image = document.querySelector('${item("larkspan-changes/images/picture.png")} img')
       return image?.complete && image.naturalWidth > 0 ? image.getAttribute("src") : null`,
      10_000,
    )
    expect(source.startsWith("data:image/png;base64,")).toBe(true)
    await screenshot(app, "review-list")
  })

  it("expands a diff and takes a line comment that shows its marker", async () => {
    await click(`${item(CHANGED)} [data-slot=session-review-accordion-trigger]`)
    await waitOnPage(app, `return !!${diffRoot(CHANGED)}?.querySelector('[data-line]')`, 20_000)
    const point = (line: number) =>
      waitOnPage<{ x: number; y: number }>(
        app,
        `const row = ${diffRoot(CHANGED)}?.querySelector('[data-code]:not([data-deletions]) [data-line="${line}"], [data-line="${line}"]')
         if (!row) return null
         row.scrollIntoView({ block: "center" })
         const box = row.getBoundingClientRect()
         return { x: Math.round(box.left + 60), y: Math.round(box.top + box.height / 2) }`,
      )
    const from = await point(4)
    const to = await point(5)
    await drag(app, from, to)
    await waitOnPage(app, `return !!document.querySelector('${review} [data-slot=line-comment-textarea]')`, 10_000)
    await app.session.execute(`document.querySelector('${review} [data-slot=line-comment-textarea]').focus()`)
    await typeText(app, "Why twice?\uE007")
    await waitOnPage(
      app,
      `return document.querySelectorAll('${item(CHANGED)} [data-component=line-comment][data-variant=default]').length === 1`,
      10_000,
    )
    // The marker sits beside the commented rows, inside the file's item.
    const inside = await app.session.execute<boolean>(
      `const marker = document.querySelector('${item(CHANGED)} [data-component=line-comment][data-variant=default]').getBoundingClientRect()
       const box = document.querySelector('${item(CHANGED)}').getBoundingClientRect()
       return marker.top >= box.top && marker.bottom <= box.bottom`,
    )
    expect(inside).toBe(true)
    await screenshot(app, "review-comment")
  })

  it("keeps the header's controls whole in a narrow panel, cutting the title instead", async () => {
    const header = `${review} [data-slot=session-review-header]`
    const measure = () =>
      app.session.execute<{ title: number; actions: number; actionsWidth: number; switchWidth: number; cut: boolean }>(
        `const header = document.querySelector(args[0])
        const title = header.querySelector("[data-slot=session-review-title]").getBoundingClientRect()
        const actions = header.querySelector("[data-slot=session-review-actions]").getBoundingClientRect()
        const value = header.querySelector("[data-slot=select-select-trigger-value]")
        return {
          title: title.right,
          actions: actions.left,
          actionsWidth: actions.width,
          switchWidth: header.querySelector("[data-component=radio-group]").getBoundingClientRect().width,
          cut: value.scrollWidth > value.clientWidth,
        }`,
        header,
      )
    await waitOnPage(app, `return !!document.querySelector(args[0])`, 10_000, `${header} [data-component=radio-group]`)
    const wide = await measure()
    expect(wide.cut).toBe(false)
    // Narrower panels until the title no longer has its room, the window staying a desktop one.
    let narrow = wide
    for (const width of [1380, 1340, 1300, 1260, 1220, 1180, 1140, 1100]) {
      await app.session.command("POST", "/window/rect", { width, height: 900 })
      await waitOnPage(app, `return window.innerWidth <= args[0]`, 5_000, width)
      await new Promise((resolve) => setTimeout(resolve, 300))
      narrow = await measure()
      if (narrow.cut) break
    }
    expect(narrow.cut).toBe(true)
    expect(narrow.title).toBeLessThanOrEqual(narrow.actions)
    expect(narrow.switchWidth).toBeCloseTo(wide.switchWidth, 0)
    expect(narrow.actionsWidth).toBeCloseTo(wide.actionsWidth, 0)
    await screenshot(app, "review-narrow-panel")
    await app.session.command("POST", "/window/rect", { width: 1440, height: 900 })
  })

  it("marks the changed files in the tree and opens a file's tab in all files", async () => {
    await waitOnPage(app, `return !!document.querySelector('#file-tree-panel [data-slot=file-tree-node][data-path="larkspan-changes"]')`, 20_000)
    const marked = await app.session.execute<boolean>(
      `return !!document.querySelector('#file-tree-panel [data-slot=file-tree-node][data-path="larkspan-changes"] [data-slot=file-tree-badge]')`,
    )
    expect(marked).toBe(true)
    await click('#file-tree-panel [data-slot=file-tree-node][data-path="README.md"]')
    await waitOnPage(app, `return !!document.querySelector('[data-slot=sortable-tab][data-tab="file://README.md"]')`, 10_000)
    await waitOnPage(app, `return !!document.querySelector('[data-component=file-tab-content][data-path="README.md"]')`, 10_000)
    await screenshot(app, "review-file-tab")
  })

  it("opens the context tab from the header", async () => {
    await click("#ferncast-titlebar-right [data-slot=context-usage-button]")
    await waitOnPage(app, `return !!document.querySelector('[data-component=session-context-tab] [data-slot=context-stats]')`, 10_000)
    const stats = await app.session.execute<Record<string, string>>(
      `return Object.fromEntries([...document.querySelectorAll('[data-slot=context-stat]')].map((row) => [row.dataset.key, row.querySelector('dd').textContent]))`,
    )
    expect(stats["context.stats.messages"]).toBe("2")
    expect(stats["context.stats.provider"]).not.toBe("—")
    await screenshot(app, "review-context")
  })

  it("shows unified diffs without a style switch in a narrow window", async () => {
    for (let step = 0; step < 8; step++) {
      if ((await app.session.execute<number>("return window.innerWidth")) < 768) break
      await pressWithControl(app.session, "=")
      await new Promise((resolve) => setTimeout(resolve, 300))
    }
    expect(await app.session.execute<number>("return window.innerWidth")).toBeLessThan(768)
    await waitOnPage(app, `return !!document.querySelector('[data-component=session-mobile-tabs]')`, 10_000)
    await app.session.execute(`document.querySelectorAll('[data-component=session-mobile-tabs] [data-slot=tabs-trigger]')[1].click()`)
    await waitOnPage(app, `return !!document.querySelector('[data-component=session-review-content][data-variant=mobile] ${review}')`, 10_000)
    expect(
      await app.session.execute<boolean>(`return !!document.querySelector('[data-variant=mobile] ${review} [data-component=radio-group]')`),
    ).toBe(false)
    await screenshot(app, "review-narrow")
    await pressWithControl(app.session, "0")
  })
})
