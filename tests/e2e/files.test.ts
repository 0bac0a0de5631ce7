// Project files beside the conversation in the real application: the tree lists a fixture
// project lazily, a file opens highlighted in its tab, lines take a comment, changes made on disk
// reach the tab and the tree, a tab switch keeps the scroll position, and a restart keeps the
// selection and the comment.

import { mkdirSync, mkdtempSync, realpathSync, rmSync, unlinkSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { freePort, launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
import { drag, typeText } from "./input"

const root = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-files-")))
const project = join(root, "project")
const home = mkdtempSync(join(tmpdir(), "larkspan-files-home-"))
const segment = Buffer.from(project).toString("base64url")
let app: RunningApp

const mainSource = (marker: string) =>
  [
    `// ${marker}`,
    "export function add(a: number, b: number): number {",
    "  const sum = a + b",
    "  return sum",
    "}",
    ...Array.from({ length: 200 }, (_, i) => `export const value${i} = ${i} // ${"wide ".repeat(i % 7 === 0 ? 40 : 1)}`),
  ].join("\n")

// A folder far larger than the tree draws at once.
const MANY = 5_000
const manyEntry = (i: number) => `entry-${String(i).padStart(4, "0")}.ts`

function writeFixture() {
  mkdirSync(join(project, "src"), { recursive: true })
  writeFileSync(join(project, "README.md"), "# Fixture\n")
  writeFileSync(join(project, "src/main.ts"), mainSource("first version"))
  writeFileSync(join(project, "src/other.ts"), Array.from({ length: 120 }, (_, i) => `export const other${i} = ${i}`).join("\n"))
  writeFileSync(join(project, "src/old.ts"), "export const old = true\n")
  writeFileSync(join(project, "big.ts"), Array.from({ length: 20_000 }, (_, i) => `export const big${i} = ${i}`).join("\n"))
  mkdirSync(join(project, "many"))
  for (let i = 0; i < MANY; i++) writeFileSync(join(project, "many", manyEntry(i)), `export const entry${i} = ${i}\n`)
}

async function start() {
  app = await launchApp({ home, env: { FERNCAST_PORT: String(await freePort()) } })
  // Wide enough for the conversation, the file tree and the tab area side by side.
  await app.session.command("POST", "/window/rect", { width: 1440, height: 900 })
  await waitOnPage(app, "return document.querySelector('[data-component=app]')?.dataset.connection === 'open'", 30_000)
  await app.session.execute(
    `history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`,
    `/${segment}/session`,
  )
  await waitOnPage(app, `return !!document.querySelector('[data-slot=file-tree-node][data-path="src"]')`, 20_000)
}

const click = (selector: string) =>
  app.session.execute(`const node = document.querySelector(args[0]); if (!node) throw new Error("no " + args[0]); node.click()`, selector)

const shadow = `document.querySelector('[data-component=file-tab-content] diffs-container')?.shadowRoot`

const highlighted = () =>
  waitOnPage(app, `return !!${shadow}?.querySelector('[data-line] span[style*="--syntax"]')`, 20_000)

const pointOfLine = (line: number) =>
  waitOnPage<{ x: number; y: number }>(
    app,
    `const row = ${shadow}?.querySelector('[data-content] [data-line="${line}"]')
     if (!row) return null
     const box = row.getBoundingClientRect()
     return { x: Math.round(box.left + 40), y: Math.round(box.top + box.height / 2) }`,
  )

const selectedRows = () =>
  app.session.execute<number[]>(
    `return [...(${shadow}?.querySelectorAll('[data-content] [data-selected-line]') ?? [])].map((row) => Number(row.getAttribute('data-line')))`,
  )

// The comments saved for the open file, read from their markers' popovers (a marker's click
// opens its popover, or closes it when it was open).
async function savedComments() {
  const marker = "[data-component=line-comment][data-variant=default]"
  for (let attempt = 0; attempt < 3; attempt++) {
    const texts = await app.session.execute<string[]>(
      `return [...document.querySelectorAll(args[0] + ' [data-slot=line-comment-text]')].map((node) => node.textContent)`,
      marker,
    )
    if (texts.length > 0) return texts
    await app.session.execute(`document.querySelector(args[0] + ' [data-slot=line-comment-button]').click()`, marker)
    await new Promise((resolve) => setTimeout(resolve, 300))
  }
  return []
}

const fileTab = (path: string) => `[data-slot=sortable-tab][data-tab="file://${path}"] [data-slot=tabs-trigger]`

beforeAll(async () => {
  writeFixture()
  await start()
}, 90_000)
afterAll(async () => {
  await app?.stop()
  rmSync(root, { recursive: true, force: true })
  rmSync(home, { recursive: true, force: true })
})

describe("project files in the application", () => {
  it("opens a file from the tree with highlighted code", async () => {
    await click('[data-slot=file-tree-node][data-path="src"]')
    await waitOnPage(app, `return !!document.querySelector('[data-slot=file-tree-node][data-path="src/main.ts"]')`, 10_000)
    await click('[data-slot=file-tree-node][data-path="src/main.ts"]')
    await highlighted()
    expect(await app.session.execute(`return ${shadow}.textContent.includes("first version")`)).toBe(true)
    await screenshot(app, "files-open")
  })

  it("comments on lines 3 to 5: the marker shows and the comment is kept", async () => {
    await drag(app, await pointOfLine(3), await pointOfLine(5))
    await waitOnPage(app, `return !!document.querySelector('[data-slot=line-comment-textarea]')`, 5_000)
    expect(await selectedRows()).toEqual([3, 4, 5])
    await app.session.execute(`document.querySelector('[data-slot=line-comment-textarea]').focus()`)
    await typeText(app, "Check the sum\uE007")
    await waitOnPage(app, `return document.querySelectorAll('[data-component=line-comment][data-variant=default]').length === 1`, 5_000)
    expect(await savedComments()).toEqual(["Check the sum"])
    // The marker sits beside the range's last line.
    const offset = await app.session.execute<number>(
      `const marker = document.querySelector('[data-component=line-comment][data-variant=default]').getBoundingClientRect()
       const row = ${shadow}.querySelector('[data-content] [data-line="5"]').getBoundingClientRect()
       return Math.abs(marker.top + marker.height / 2 - (row.top + row.height / 2))`,
    )
    expect(offset).toBeLessThan(4)
    await screenshot(app, "files-comment")
  })

  it("follows the disk: a rewritten open file updates, a deleted file leaves the tree", async () => {
    writeFileSync(join(project, "src/main.ts"), mainSource("second version"))
    await waitOnPage(app, `return ${shadow}?.textContent.includes("second version")`, 10_000)
    unlinkSync(join(project, "src/old.ts"))
    await waitOnPage(app, `return !document.querySelector('[data-slot=file-tree-node][data-path="src/old.ts"]')`, 10_000)
    writeFileSync(join(project, "src/new.ts"), "export const fresh = 1\n")
    await waitOnPage(app, `return !!document.querySelector('[data-slot=file-tree-node][data-path="src/new.ts"]')`, 10_000)
    await screenshot(app, "files-disk")
  })

  it("returns to the scroll position after switching tabs", async () => {
    await highlighted()
    const scrolled = await app.session.execute<{ x: number; y: number }>(
      `const content = document.querySelector('[data-component=file-tab-content]')
       content.scrollTop = 900
       const column = [...${shadow}.querySelectorAll('[data-code]')].find((element) => element.offsetWidth > 0)
       column.scrollLeft = 120
       column.dispatchEvent(new Event('scroll'))
       content.dispatchEvent(new Event('scroll'))
       return { x: column.scrollLeft, y: content.scrollTop }`,
    )
    expect(scrolled.y).toBeGreaterThan(0)
    await new Promise((r) => setTimeout(r, 300))
    await click('[data-slot=file-tree-node][data-path="src/other.ts"]')
    await waitOnPage(app, `return ${shadow}?.textContent.includes("other0")`, 10_000)
    await click(fileTab("src/main.ts"))
    await highlighted()
    const restored = await waitOnPage<{ x: number; y: number }>(
      app,
      `const content = document.querySelector('[data-component=file-tab-content]')
       const column = [...(${shadow}?.querySelectorAll('[data-code]') ?? [])].find((element) => element.offsetWidth > 0)
       if (!column || content.scrollTop !== args[0].y) return null
       return { x: column.scrollLeft, y: content.scrollTop }`,
      10_000,
      scrolled,
    )
    expect(restored).toEqual(scrolled)
    await screenshot(app, "files-scroll")
  })

  it("shows a long file again at its kept place without drawing its top rows first", async () => {
    await click('[data-slot=file-tree-node][data-path="big.ts"]')
    await waitOnPage(app, `return !!${shadow}?.querySelector('[data-line="1"]')`, 20_000)
    await app.session.execute(
      `const content = document.querySelector('[data-component=file-tab-content]')
       content.scrollTop = 240000
       content.dispatchEvent(new Event('scroll'))`,
    )
    await waitOnPage(app, `return !!${shadow}?.querySelector('[data-line="10001"]')`, 10_000)
    await new Promise((r) => setTimeout(r, 300))
    await click(fileTab("src/main.ts"))
    await highlighted()

    // From the click on, every frame notes which lines are drawn until the kept place shows.
    const drawn = await app.session.execute<{ top: boolean; kept: boolean; y: number }>(
      `document.querySelector(args[0]).click()
       let top = false
       for (let frame = 0; frame < 600; frame++) {
         await new Promise((resolve) => requestAnimationFrame(resolve))
         const root = ${shadow}
         if (root?.querySelector('[data-line="1"]')) top = true
         if (root?.querySelector('[data-line="10001"]')) {
           return { top, kept: true, y: document.querySelector('[data-component=file-tab-content]').scrollTop }
         }
       }
       return { top, kept: false, y: -1 }`,
      fileTab("big.ts"),
    )
    expect(drawn).toEqual({ top: false, kept: true, y: 240000 })
    await screenshot(app, "files-long-file")
  })

  it("expands a folder of 5,000 entries, scrolls to its end and opens the last file", async () => {
    const tree = "[data-slot=session-side-panel-tree] > .overflow-auto"
    const last = `many/${manyEntry(MANY - 1)}`
    await click('[data-slot=file-tree-node][data-path="many"]')
    await waitOnPage(app, `return !!document.querySelector('[data-slot=file-tree-node][data-path="many/${manyEntry(0)}"]')`, 10_000)
    const drawn = () => app.session.execute<number>(`return document.querySelectorAll('#file-tree-panel [data-slot=file-tree-node]').length`)
    expect(await drawn()).toBeLessThan(200)

    await app.session.execute(`const tree = document.querySelector(args[0]); tree.scrollTop = tree.scrollHeight`, tree)
    // The last row is drawn inside the tree's view, and only a window of rows with it.
    const inView = await waitOnPage<{ inside: boolean }>(
      app,
      `const row = document.querySelector('[data-slot=file-tree-node][data-path="${last}"]')
       if (!row) return null
       const view = document.querySelector(args[0]).getBoundingClientRect()
       const box = row.getBoundingClientRect()
       return { inside: box.top >= view.top && box.bottom <= view.bottom }`,
      10_000,
      tree,
    )
    expect(inView).toEqual({ inside: true })
    expect(await drawn()).toBeLessThan(200)
    await screenshot(app, "files-large-folder")

    await click(`[data-slot=file-tree-node][data-path="${last}"]`)
    await waitOnPage(app, `return ${shadow}?.textContent.includes("entry${MANY - 1} = ${MANY - 1}")`, 10_000)
    await app.session.execute(`document.querySelector(args[0]).scrollTop = 0`, tree)
    await waitOnPage(app, `return !!document.querySelector('[data-slot=file-tree-node][data-path="many"]')`, 10_000)
    await click('[data-slot=file-tree-node][data-path="many"]')
    await waitOnPage(app, `return !document.querySelector('[data-slot=file-tree-node][data-path^="many/"]')`, 10_000)
  })

  it("shows a row's tooltip below it after a 2 s hover, and hides it when the pointer leaves", async () => {
    const box = await app.session.execute<{ x: number; y: number; bottom: number }>(
      `const box = document.querySelector('[data-slot=file-tree-node][data-path="src/main.ts"]').getBoundingClientRect()
       return { x: Math.round(box.left + 40), y: Math.round(box.top + box.height / 2), bottom: box.bottom }`,
    )
    const move = (x: number, y: number) =>
      app.session.command("POST", "/actions", {
        actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [{ type: "pointerMove", origin: "viewport", x, y }] }],
      })
    await move(box.x, box.y)
    const tip = await waitOnPage<{ text: string; top: number; describes: boolean }>(
      app,
      `const tip = document.querySelector('[role=tooltip][data-component=tooltip]')
       if (!tip) return null
       const row = document.querySelector('[data-slot=file-tree-node][data-path="src/main.ts"]')
       return { text: tip.textContent, top: tip.getBoundingClientRect().top, describes: row.getAttribute('aria-describedby') === tip.id }`,
      10_000,
    )
    expect(tip.text).toMatch(/^src\/main\.ts/)
    expect(tip.describes).toBe(true)
    expect(tip.top).toBeGreaterThanOrEqual(box.bottom)
    await screenshot(app, "files-tooltip")
    await move(2, 2)
    await waitOnPage(app, `return !document.querySelector('[role=tooltip][data-component=tooltip]')`, 5_000)
    await app.session.command("DELETE", "/actions")
  })

  it("keeps the selection and the comment after a restart", async () => {
    await new Promise((r) => setTimeout(r, 1_000))
    await app.stop()
    await start()
    await waitOnPage(app, `return !!document.querySelector(args[0])`, 10_000, fileTab("src/main.ts"))
    await click(fileTab("src/main.ts"))
    await highlighted()
    await waitOnPage(app, `return document.querySelectorAll('[data-component=line-comment][data-variant=default]').length === 1`, 10_000)
    expect(await savedComments()).toEqual(["Check the sum"])
    expect(await selectedRows()).toEqual([3, 4, 5])
    await screenshot(app, "files-restart")
  }, 90_000)
})
