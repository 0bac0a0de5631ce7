// Attachments that come from other programs, in the real application: a small GTK program on the
// same X display (tests/e2e/support/other-program.py) owns the clipboard, as an image viewer, an
// editor or a file manager would, or shows a window a drag starts from. An image's pixels pasted
// with Ctrl+V become an attachment, copied text lands at the caret, and the unsent draft keeps its
// attachment across a restart (in a store file of its own, apart from the draft's text). Files
// copied in a file manager paste as their paths when it offers them as text; offered as a URI list,
// copied or dragged, they reach the page without their contents and leave the prompt as it was.

import { execFileSync } from "node:child_process"
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { pathToFileURL } from "node:url"
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest"
import type { Session } from "../../web/src/sdk"
import { appDataDir, findProcess, launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
import { click, KEY, press, typeText } from "./input"
import { pageResponse } from "./page-server"
import { type OtherProgram, startOtherProgram } from "./support/other-program"
import { png } from "./support/png"

const EDITOR = "[data-component=prompt-input]"
const TILES = "[data-slot=prompt-attachment]"

let app: RunningApp
let url = ""
let password = ""
let home = ""
let root = ""
let directory = ""
let segment = ""
let other: OtherProgram | undefined

const pageRequest = <T>(method: string, path: string, body?: unknown) =>
  pageResponse<T>(app, { url, password, directory }, method, path, body)

async function start() {
  app = await launchApp({ home, env: { LARKSPAN_STANDIN_CHUNK_MS: "1" } })
  ;({ url, password } = await waitOnPage<{ url: string; password: string }>(
    app,
    `const main = document.querySelector("[data-component=app]")
    if (main?.dataset.connection !== "open") return null
    return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
    60_000,
  ))
}

async function openSession(id: string) {
  await app.session.execute(`history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`, `/${segment}/session/${id}`)
  await waitOnPage(app, `return !!document.querySelector(args[0])`, 20_000, EDITOR)
  await click(app, EDITOR)
  await waitOnPage(app, `return document.activeElement?.matches(args[0])`, 5_000, EDITOR)
}

async function startOther(...args: string[]): Promise<void> {
  other = await startOtherProgram(...args)
}

function endOther() {
  other?.end()
  other = undefined
}

const tiles = () =>
  app.session.execute<Array<{ name: string; width: number; height: number }>>(
    `return [...document.querySelectorAll(args[0])].map((tile) => {
      const image = tile.querySelector("img")
      return { name: tile.dataset.filename, width: image?.naturalWidth ?? 0, height: image?.naturalHeight ?? 0 }
    })`,
    TILES,
  )
const editorText = () =>
  app.session.execute<string>(`return document.querySelector(args[0])?.innerText.replace(/\\u00a0/g, " ") ?? ""`, EDITOR)
const tileCount = (count: number) => waitOnPage(app, `return document.querySelectorAll(args[0]).length === args[1]`, 15_000, TILES, count)
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms))

describe("attachments from other programs", () => {
  const ids = { paste: "" }
  const files = { photo: "", pdf: "", notes: "" }

  beforeAll(async () => {
    root = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-e2e-attach-")))
    home = join(root, "home")
    directory = join(root, "project")
    const elsewhere = join(root, "elsewhere")
    for (const folder of [home, directory, elsewhere]) mkdirSync(folder)
    writeFileSync(join(directory, "README.md"), "# Project\n")
    segment = Buffer.from(directory).toString("base64url")
    files.photo = join(elsewhere, "photo.png")
    writeFileSync(files.photo, png(64, 48, 1))
    files.pdf = join(elsewhere, "manual.pdf")
    writeFileSync(files.pdf, "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n")
    files.notes = join(elsewhere, "notes.txt")
    writeFileSync(files.notes, "not an attachment\n")
    await start()
    ids.paste = (await pageRequest<Session>("POST", "/session", {})).body.id
  }, 90_000)
  afterEach(endOther)
  afterAll(async () => {
    endOther()
    await app?.stop()
    if (root) rmSync(root, { recursive: true, force: true })
  })

  it("an image copied in another program and pasted with Ctrl+V becomes an attachment", async () => {
    await startOther("clipboard-image", files.photo)
    await openSession(ids.paste)
    await press(app, "v", KEY.control)
    await tileCount(1)
    const [tile] = await tiles()
    expect(tile!.name).toMatch(/\.png$/)
    // The pixels made the trip: the attachment decodes at the copied image's size.
    await waitOnPage(app, `return document.querySelector(args[0] + " img")?.naturalWidth === 64`, 5_000, TILES)
    expect(await tiles()).toEqual([expect.objectContaining({ width: 64, height: 48 })])
    await screenshot(app, "prompt-attachments-pasted-image")
  }, 60_000)

  it("text copied in another program lands at the caret", async () => {
    await startOther("clipboard-text", "from elsewhere")
    await click(app, EDITOR)
    await typeText(app, "ask ")
    await press(app, "v", KEY.control)
    await typeText(app, " now")
    await waitOnPage(app, `return document.querySelector(args[0])?.innerText.replace(/\\u00a0/g, " ") === "ask from elsewhere now"`, 5_000, EDITOR)
  }, 60_000)

  it("after a restart the unsent draft keeps its attachment, stored apart from the draft's text", async () => {
    // The attachment records are written when their lists change (gathered for 250 ms).
    await pause(1_500)
    await app.stop()
    await start()
    await openSession(ids.paste)
    await tileCount(1)
    expect((await tiles()).map((tile) => [tile.width, tile.height])).toEqual([[64, 48]])
    await waitOnPage(app, `return document.querySelector(args[0])?.innerText.replace(/\\u00a0/g, " ") === "ask from elsewhere now"`, 10_000, EDITOR)
    await screenshot(app, "prompt-attachments-after-restart")

    // The image data lives only in the attachments' file; the workspace file holds the text.
    const stores = readdirSync(appDataDir(home)).filter((name) => name.startsWith("larkspan.workspace."))
    const attachments = stores.filter((name) => name.endsWith(".attachments.dat"))
    expect(attachments).toHaveLength(1)
    const holdsImage = (name: string) => readFileSync(join(appDataDir(home), name), "latin1").includes("iVBORw0KGgo")
    expect(holdsImage(attachments[0]!)).toBe(true)
    for (const name of stores.filter((name) => !name.endsWith(".attachments.dat"))) expect(holdsImage(name)).toBe(false)
  }, 120_000)

  const newSession = async () => openSession((await pageRequest<Session>("POST", "/session", {})).body.id)

  it("files copied in a file manager that offers their paths as text paste as those paths at the caret", async () => {
    await newSession()
    await startOther("clipboard-files", "gnome,text", files.photo, files.pdf)
    await typeText(app, "look at ")
    await press(app, "v", KEY.control)
    await waitOnPage(app, `return document.querySelector(args[0])?.innerText.replace(/\\u00a0/g, " ").includes("manual.pdf")`, 5_000, EDITOR)
    expect(await editorText()).toBe(`look at ${files.photo}\n${files.pdf}`)
    expect(await tiles()).toEqual([])
  }, 60_000)

  // The web view hands the page no files when they come from a file manager as a URI list, pasted
  // or dropped (the page sees the type "text/uri-list" and, on a paste, not even the addresses):
  // they cannot become attachments there (the attach button is the way in for such files). The
  // paste changes nothing; the drop is the web view's own, which types the first file's address
  // into the editor as plain text, never a pill.
  it("files copied or dragged from a file manager as a URI list attach nothing and make no pill", async () => {
    await newSession()
    await app.session.execute(
      `window.__seen = []
      for (const type of ["paste", "drop"]) document.addEventListener(type, (event) => {
        const data = event.clipboardData ?? event.dataTransfer
        window.__seen.push({ type, types: [...data.types], files: data.files.length })
      }, true)`,
    )
    await startOther("clipboard-files", "uri-list,gnome,text", files.photo, files.pdf)
    await press(app, "v", KEY.control)
    endOther()

    other = await startOtherProgram("drag-files", files.photo, files.pdf)
    const from = other.dragFrom!
    const pid = findProcess("larkspan", `HOME=${home}`)
    const [window] = execFileSync("xdotool", ["search", "--sync", "--onlyvisible", "--pid", String(pid)], { timeout: 20_000 })
      .toString()
      .trim()
      .split("\n")
    const to = await app.session.execute<{ x: number; y: number }>(
      `const box = document.querySelector(args[0]).getBoundingClientRect()
      return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) }`,
      EDITOR,
    )
    const xdotool = (...args: string[]) => execFileSync("xdotool", args)
    xdotool("mousemove", String(from.x), String(from.y))
    xdotool("mousedown", "1")
    try {
      // Past the drag threshold in small steps, as a hand moves, then over the prompt.
      for (let step = 1; step <= 5; step++) {
        xdotool("mousemove", String(from.x + step * 6), String(from.y + step * 6))
        await pause(50)
      }
      for (let step = 1; step <= 10; step++) {
        xdotool("mousemove", "--window", window!, String(to.x + (10 - step) * 8), String(to.y - (10 - step) * 8))
        await pause(60)
      }
    } finally {
      xdotool("mouseup", "1")
    }
    await waitOnPage(app, `return window.__seen.some((event) => event.type === "drop")`, 5_000)
    const seen = await app.session.execute<Array<{ type: string; types: string[]; files: number }>>(`return window.__seen`)
    expect(seen).toEqual([
      { type: "paste", types: ["text/uri-list"], files: 0 },
      { type: "drop", types: expect.arrayContaining(["text/uri-list"]), files: 0 },
    ])
    await pause(500)
    expect(await tiles()).toEqual([])
    expect((await editorText()).trim()).toBe(pathToFileURL(files.photo).href)
    expect(await app.session.execute(`return document.querySelectorAll("[data-component=prompt-input] [data-type]").length`)).toBe(0)
    await screenshot(app, "prompt-attachments-file-manager-drop")
  }, 60_000)
})
