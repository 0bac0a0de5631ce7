// Attachments that come from other programs, in the real application: a small GTK program on the
// same X display (tests/e2e/support/other-program.py) owns the clipboard or is the source of a
// drag driven with xdotool, as an image viewer or a file manager would be. An image's pixels and a
// file manager's copied files are pasted with Ctrl+V, copied text lands at the caret, files dragged
// onto the window are attached, and the unsent draft keeps its attachments across a restart (in a
// store file of their own, apart from the draft's text).

import { type ChildProcess, execFileSync, spawn } from "node:child_process"
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest"
import type { Session } from "../../web/src/sdk"
import { appDataDir, findProcess, launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
import { click, KEY, press, typeText } from "./input"
import { pageResponse } from "./page-server"
import { png } from "./support/png"

const EDITOR = "[data-component=prompt-input]"
const TILES = "[data-slot=prompt-attachment]"
const OTHER_PROGRAM = join(import.meta.dirname, "support", "other-program.py")

let app: RunningApp
let url = ""
let password = ""
let home = ""
let root = ""
let directory = ""
let segment = ""
let other: ChildProcess | undefined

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

/** Starts the other program and waits until it owns the clipboard or shows its window. */
function startOther(...args: string[]): Promise<void> {
  const child = spawn("/usr/bin/python3", [OTHER_PROGRAM, ...args], { stdio: ["pipe", "pipe", "pipe"] })
  other = child
  let output = ""
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the other program did not start within 15 s\n${output}`)), 15_000)
    const seen = (chunk: Buffer) => {
      output += chunk
      if (/^ready$/m.test(output)) {
        clearTimeout(timer)
        resolve()
      }
    }
    child.stdout!.on("data", seen)
    child.stderr!.on("data", (chunk: Buffer) => (output += chunk))
    child.on("exit", (code) => {
      clearTimeout(timer)
      reject(new Error(`the other program ended with ${code}\n${output}`))
    })
  })
}

function endOther() {
  if (!other) return
  other.removeAllListeners("exit")
  other.stdin?.end()
  other.kill("SIGTERM")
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
const tileCount = (count: number) => waitOnPage(app, `return document.querySelectorAll(args[0]).length === args[1]`, 15_000, TILES, count)
const toasts = () => app.session.execute<string[]>(`return [...document.querySelectorAll("[data-component=toast]")].map((node) => node.textContent)`)

/** The first visible X window of the application's process (page coordinates are its own). */
function appWindow(): string {
  const pid = findProcess("larkspan", `HOME=${home}`)
  expect(pid).toBeDefined()
  const args = ["search", "--sync", "--onlyvisible", "--pid", String(pid)]
  return execFileSync("xdotool", args, { timeout: 20_000 }).toString().trim().split("\n").filter(Boolean)[0]!
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms))

describe("attachments from other programs", () => {
  const ids = { paste: "", drop: "" }
  const files = { photo: "", second: "", notes: "", shot: "", pdf: "" }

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
    files.second = join(elsewhere, "second.png")
    writeFileSync(files.second, png(40, 30, 2))
    files.shot = join(elsewhere, "screen shot.png")
    writeFileSync(files.shot, png(32, 32, 3))
    files.notes = join(elsewhere, "notes.txt")
    writeFileSync(files.notes, "not an image\n")
    files.pdf = join(elsewhere, "report.pdf")
    writeFileSync(files.pdf, "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n")
    await start()
    ids.paste = (await pageRequest<Session>("POST", "/session", {})).body.id
    ids.drop = (await pageRequest<Session>("POST", "/session", {})).body.id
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

  it("files copied in a file manager and pasted: the image is attached, the text file refused with a toast naming it", async () => {
    await startOther("clipboard-files", files.second, files.notes)
    await click(app, EDITOR)
    await press(app, "v", KEY.control)
    await tileCount(2)
    expect((await tiles())[1]).toEqual({ name: "second.png", width: 40, height: 30 })
    await waitOnPage(app, `return [...document.querySelectorAll("[data-component=toast]")].some((node) => node.textContent.includes("notes.txt"))`, 10_000)
    expect((await toasts()).find((text) => text.includes("notes.txt"))).toContain("is not an image (PNG, JPEG, GIF, WebP) or a PDF")
    await screenshot(app, "prompt-attachments-pasted-files")
  }, 60_000)

  it("text copied in another program lands at the caret", async () => {
    await startOther("clipboard-text", "from elsewhere")
    await click(app, EDITOR)
    await typeText(app, "ask ")
    await press(app, "v", KEY.control)
    await typeText(app, " now")
    await waitOnPage(app, `return document.querySelector(args[0])?.innerText.replace(/\\u00a0/g, " ") === "ask from elsewhere now"`, 5_000, EDITOR)
    await tileCount(2)
  }, 60_000)

  it("an image and a PDF dragged from another program onto the window are attached", async () => {
    await openSession(ids.drop)
    await startOther("drag", files.shot, files.pdf)
    const target = await app.session.execute<{ x: number; y: number }>(
      `const box = document.querySelector(args[0]).getBoundingClientRect()
      return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) }`,
      EDITOR,
    )
    const source = execFileSync("xdotool", ["search", "--sync", "--onlyvisible", "--name", "^larkspan-other-program$"], { timeout: 10_000 })
      .toString()
      .trim()
      .split("\n")[0]!
    const window = appWindow()
    const xdotool = (...args: string[]) => execFileSync("xdotool", args, { timeout: 10_000 })
    xdotool("mousemove", "--window", source, "60", "50")
    xdotool("mousedown", "1")
    try {
      // Past the drag threshold inside the source, then across to the editor in steps.
      for (let step = 1; step <= 4; step++) {
        xdotool("mousemove", "--window", source, String(60 - step * 6), "50")
        await pause(40)
      }
      for (let step = 1; step <= 10; step++) {
        xdotool("mousemove", "--window", window, String(target.x + (10 - step) * 20), String(target.y))
        await pause(60)
      }
      await waitOnPage(app, `return !!document.querySelector("[data-component=prompt-drag-overlay]")`, 5_000)
      await screenshot(app, "prompt-attachments-drag-over")
    } finally {
      xdotool("mouseup", "1")
    }
    await tileCount(2)
    expect((await tiles()).map((tile) => tile.name)).toEqual(["screen shot.png", "report.pdf"])
    await waitOnPage(app, `return !document.querySelector("[data-component=prompt-drag-overlay]")`, 5_000)
    await screenshot(app, "prompt-attachments-dropped")
  }, 60_000)

  it("after a restart the unsent drafts keep their attachments, stored apart from the drafts' text", async () => {
    // The attachment records are written when their lists change (gathered for 250 ms).
    await pause(1_500)
    await app.stop()
    await start()
    await openSession(ids.paste)
    await tileCount(2)
    expect((await tiles()).map((tile) => [tile.width, tile.height])).toEqual([
      [64, 48],
      [40, 30],
    ])
    await waitOnPage(app, `return document.querySelector(args[0])?.innerText.replace(/\\u00a0/g, " ") === "ask from elsewhere now"`, 10_000, EDITOR)
    await openSession(ids.drop)
    await tileCount(2)
    await screenshot(app, "prompt-attachments-after-restart")

    // The image data lives only in the attachments' file; the workspace file holds the text.
    const stores = readdirSync(appDataDir(home)).filter((name) => name.startsWith("larkspan.workspace."))
    const attachments = stores.filter((name) => name.endsWith(".attachments.dat"))
    expect(attachments).toHaveLength(1)
    const holdsImage = (name: string) => readFileSync(join(appDataDir(home), name), "latin1").includes("iVBORw0KGgo")
    expect(holdsImage(attachments[0]!)).toBe(true)
    for (const name of stores.filter((name) => !name.endsWith(".attachments.dat"))) expect(holdsImage(name)).toBe(false)
  }, 120_000)
})
