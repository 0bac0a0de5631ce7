// "Expand all" over a review of 300 changed files in the real application: the files in view draw
// their diffs first (the large ones diffed in a worker), the others as they are scrolled to.

import { afterAll, beforeAll, expect, it } from "vitest"
import { type RunningApp, screenshot, waitOnPage } from "./harness"
import { launchReviewApp, type ReviewApp, sessionWithChanges } from "./support/review-app"

let fixture: ReviewApp
let app: RunningApp

const review = "[data-component=session-review]"
const TOGGLE = "#ferncast-titlebar-right [aria-controls=review-panel]"
const ITEMS = `${review} [data-slot=session-review-accordion-item]`
// Whether the item of args[0] has drawn diff rows; found by attribute value, as paths may hold anything.
const DRAWN = `const item = [...document.querySelectorAll(${JSON.stringify(ITEMS)})].find((node) => node.dataset.file === args[0])
  return !!item?.querySelector('diffs-container')?.shadowRoot?.querySelector('[data-line]')`

const click = (selector: string) =>
  app.session.execute(`const node = document.querySelector(args[0]); if (!node) throw new Error("no " + args[0]); node.click()`, selector)

beforeAll(async () => {
  fixture = await launchReviewApp("larkspan-review-large-")
  app = fixture.app
}, 120_000)

afterAll(async () => {
  await fixture?.stop()
})

it("expands all, draws the files in view first and the last file's diff once scrolled to", async () => {
  await sessionWithChanges(fixture, "Large review", "quick changes 300", 120_000)
  await waitOnPage(app, `return document.querySelector(args[0])?.getAttribute('aria-expanded') ?? null`, 10_000, TOGGLE)
  if ((await app.session.execute<string>(`return document.querySelector(args[0]).getAttribute('aria-expanded')`, TOGGLE)) === "false")
    await click(TOGGLE)
  await waitOnPage(app, `return document.querySelectorAll(args[0]).length === 300`, 30_000, ITEMS)
  const files = await app.session.execute<string[]>(
    `return [...document.querySelectorAll(args[0])].map((node) => node.dataset.file).filter((file) => !file.endsWith(".png"))`,
    ITEMS,
  )
  const first = files[0]!
  const last = files.at(-1)!

  await app.session.execute(`
    window.__reviewErrors = []
    const original = console.error
    console.error = (...parts) => {
      if (String(parts[0]).includes("line diff")) window.__reviewErrors.push(String(parts[0]))
      original(...parts)
    }`)
  await app.session.execute(
    `const button = [...document.querySelectorAll(args[0])].find((node) => node.textContent.trim() === "Expand all")
     if (!button) throw new Error("no Expand all")
     button.click()`,
    `${review} [data-slot=session-review-actions] button`,
  )
  await waitOnPage(app, DRAWN, 60_000, first)
  // Only the files near the view have drawn; the last one waits until it is scrolled to.
  expect(await app.session.execute<boolean>(DRAWN, last)).toBe(false)
  await screenshot(app, "review-expand-all")
  // The large files were diffed in the line-diff workers: the page's thread fallback reports why it runs.
  expect(await app.session.execute<string[]>(`return window.__reviewErrors`)).toEqual([])

  // Drawn diffs replace their estimated heights, so the end moves: scroll to it until it stays.
  await waitOnPage(
    app,
    `const scroller = document.querySelector(${JSON.stringify(review)})
     scroller.scrollTop = scroller.scrollHeight
     ${DRAWN}`,
    60_000,
    last,
  )
  await screenshot(app, "review-expand-all-end")
}, 240_000)
