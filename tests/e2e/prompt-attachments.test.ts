// Attachments that come from other programs, in the real application: a small GTK program on the
// same X display (tests/e2e/support/other-program.py) owns the clipboard, as an image viewer or
// an editor would. An image's pixels pasted with Ctrl+V become an attachment, copied text lands at
// the caret, and the unsent draft keeps its attachment across a restart (in a store file of its
// own, apart from the draft's text).

import { mkdirSync, mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest"
import type { Session } from "../../web/src/sdk"
import { appDataDir, launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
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
const tileCount = (count: number) => waitOnPage(app, `return document.querySelectorAll(args[0]).length === args[1]`, 15_000, TILES, count)
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms))

describe("attachments from other programs", () => {
  const ids = { paste: "" }
  const files = { photo: "" }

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
})
