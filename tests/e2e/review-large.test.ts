// "Expand all" over a review of 300 changed files in the real application: the files in view draw
// their diffs first (the large ones diffed in a worker), the others as they are scrolled to.

import { execFileSync } from "node:child_process"
import { mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, expect, it } from "vitest"
import { launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
import { type PageServer, pageRequest, startPrompt } from "./page-server"

let app: RunningApp
let server: PageServer

const review = "[data-component=session-review]"
const TOGGLE = "#ferncast-titlebar-right [aria-controls=review-panel]"
const ITEMS = `${review} [data-slot=session-review-accordion-item]`
// Whether the item of args[0] has drawn diff rows; found by attribute value, as paths may hold anything.
const DRAWN = `const item = [...document.querySelectorAll(${JSON.stringify(ITEMS)})].find((node) => node.dataset.file === args[0])
  return !!item?.querySelector('diffs-container')?.shadowRoot?.querySelector('[data-line]')`

const click = (selector: string) =>
  app.session.execute(`const node = document.querySelector(args[0]); if (!node) throw new Error("no " + args[0]); node.click()`, selector)

beforeAll(async () => {
  app = await launchApp()
  await app.session.command("POST", "/window/rect", { width: 1440, height: 900 })
  // The review needs the room that the project sidebar takes: close it, as a person reviewing would.
  await waitOnPage(app, `return document.querySelector('[data-action=sidebar-toggle]')?.getAttribute('aria-expanded') ?? null`)
  if ((await app.session.execute<string>(`return document.querySelector('[data-action=sidebar-toggle]').getAttribute('aria-expanded')`)) === "true")
    await click("[data-action=sidebar-toggle]")
  const connection = await waitOnPage<{ url: string; password: string }>(
    app,
    `const main = document.querySelector('[data-component=app]')
    if (main?.dataset.connection !== "open") return null
    return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
  )
  const directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-review-large-")))
  execFileSync("git", ["init", "-q"], { cwd: directory })
  writeFileSync(join(directory, "README.md"), "# Large review fixture\n")
  server = { ...connection, directory }
  await app.session.execute("window.__LARKSPAN_SYNC__.watch(args[0])", directory)
  await waitOnPage(app, `return window.__LARKSPAN_SYNC__.directory(args[0]).status === "complete"`, 20_000, directory)
}, 120_000)

afterAll(async () => {
  await app?.stop()
  rmSync(server?.directory ?? "/nonexistent", { recursive: true, force: true })
})

it("expands all, draws the files in view first and the last file's diff once scrolled to", async () => {
  const id = (await pageRequest<{ id: string }>(app, server, "POST", "/session", { title: "Large review" })).id
  const path = `/${Buffer.from(server.directory).toString("base64url")}/session/${id}`
  await app.session.execute(`history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`, path)
  await startPrompt(app, server, id, "quick changes 300")
  await waitOnPage(
    app,
    `const store = window.__LARKSPAN_SYNC__.directory(args[0])
     return store.message[args[1]]?.length >= 2 && (store.session_status[args[1]]?.type ?? "idle") === "idle"`,
    120_000,
    server.directory,
    id,
  )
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
