// The whole application as a person sees it, in the real web view against the stand-in: one launch
// walks through every main screen and keeps a screenshot of each in light and in dark under
// `test-results/visual/`. The rules that can be measured are read from computed styles in the
// same run (WebKitGTK may treat sticky positioning, registered properties, conic gradients and
// lazy rendering differently from Chromium); the rest is for the eye, and the departures seen are
// listed in the README.

import { execFileSync } from "node:child_process"
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
import { type PageServer, pageRequest, startPrompt as sendPrompt } from "./page-server"
import { click, drag, KEY, press, typeText } from "./input"

const EDITOR = "[data-component=prompt-input]"
const DOCK = "[data-component=session-prompt-dock]"
const REVIEW = "[data-component=session-review]"

let app: RunningApp
let server: PageServer
let segment = ""

const request = <T>(method: string, path: string, body?: unknown) => pageRequest<T>(app, server, method, path, body)
const startPrompt = (sessionID: string, text: string) => sendPrompt(app, server, sessionID, text)
const run = <T>(script: string, ...args: unknown[]) => app.session.execute<T>(script, ...args)
const frames = () => run("await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))")

async function goTo(path: string) {
  await run(`history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`, path)
}

async function newSession(title?: string): Promise<string> {
  const id = (await request<{ id: string }>("POST", "/session", title ? { title } : {})).id
  await goTo(`/${segment}/session/${id}`)
  await waitOnPage(app, `return !!document.querySelector('[data-component=session-page][data-session="' + args[0] + '"]')`, 20_000, id)
  return id
}

const idle = (sessionID: string) =>
  waitOnPage(
    app,
    `const store = window.__LARKSPAN_SYNC__.directory(args[0])
    return (store.message[args[1]] ?? []).some((m) => m.role === "assistant" && m.time.completed) &&
      (store.session_status[args[1]]?.type ?? "idle") === "idle"`,
    60_000,
    server.directory,
    sessionID,
  )

async function showSteps() {
  await waitOnPage(app, `return !!document.querySelector("[data-slot=session-turn-collapsible-trigger-content]")`)
  await run(
    `const triggers = document.querySelectorAll("[data-slot=session-turn-collapsible-trigger-content]")
    const last = triggers[triggers.length - 1]
    if (last.getAttribute("aria-expanded") !== "true") last.click()`,
  )
  await waitOnPage(app, `return !!document.querySelector("[data-slot=session-turn-collapsible-content-inner]")`)
}

/** Clicks the first element under `selector` whose text starts with `text`, as a pointer would. */
async function clickText(selector: string, text: string) {
  await waitOnPage(
    app,
    `document.querySelector("[data-e2e-target]")?.removeAttribute("data-e2e-target")
    const found = [...document.querySelectorAll(args[0])].find((node) => node.textContent.trim().startsWith(args[1]))
    if (!found) return false
    found.setAttribute("data-e2e-target", "")
    found.scrollIntoView({ block: "center" })
    return true`,
    15_000,
    selector,
    text,
  )
  await click(app, "[data-e2e-target]")
}

// The colour scheme changes as a person changes it. On a session page that is through the command
// palette, since the scheme's own key, Ctrl+Shift+S, means "new session" there; elsewhere (no
// palette) it is that key, which cycles system, light and dark and shows a toast. The keys go to
// the document, so that a focused editor keeps its focus.
const chordToDocument = (key: string) =>
  run(`document.dispatchEvent(new KeyboardEvent("keydown", { key: args[0], code: "Key" + args[0], ctrlKey: true, shiftKey: true, bubbles: true }))`, key)

async function setScheme(scheme: "light" | "dark") {
  const stored = () => run<string | null>(`return localStorage.getItem("ferncast-color-scheme")`)
  if ((await stored()) === scheme) return
  if (await run<boolean>(`return !!document.querySelector("[data-component=session-page]")`)) {
    const title = `Use color scheme: ${scheme === "dark" ? "Dark" : "Light"}`
    // A dialog that is still closing keeps the application's keys off for a moment.
    for (let attempt = 0; attempt < 10; attempt++) {
      await chordToDocument("P")
      if (await run<boolean>(`return !!document.querySelector("[data-component=dialog-select-file] input")`)) break
      await new Promise((resolve) => setTimeout(resolve, 300))
    }
    await waitOnPage(app, `return !!document.querySelector("[data-component=dialog-select-file] input")`, 10_000)
    await run(`document.querySelector("[data-component=dialog-select-file] input").focus()`)
    await typeText(app, title)
    await clickText("[data-component=dialog-select-file] [data-slot=palette-command]", title)
  } else {
    for (let presses = 0; presses < 3 && (await stored()) !== scheme; presses++) {
      const before = await stored()
      await chordToDocument("S")
      await waitOnPage(app, `return localStorage.getItem("ferncast-color-scheme") !== args[0]`, 5_000, before)
    }
    await closeToasts()
  }
  await waitOnPage(
    app,
    `return document.documentElement.dataset.colorScheme === args[0] && localStorage.getItem("ferncast-color-scheme") === args[0] &&
      !document.querySelector("[data-component=dialog-select-file]")`,
    10_000,
    scheme,
  )
}

async function closeToasts() {
  await run(`document.querySelectorAll("[data-slot=toast-close-button]").forEach((button) => button.click())`)
  await waitOnPage(app, `return !document.querySelector("[data-component=toast]")`, 10_000)
}

/**
 * Keeps the screen as it is now, light and then dark, and leaves it light. A screen in a dialog
 * (where the application's keys are off) is closed for the change and shown again.
 */
async function keep(name: string, dialog?: { show(): Promise<void>; close(): Promise<void> }) {
  await closeToasts()
  for (const scheme of ["light", "dark"] as const) {
    await dialog?.close()
    await setScheme(scheme)
    await dialog?.show()
    await run("await document.fonts.ready")
    await frames()
    await screenshot(app, `visual/${name}-${scheme}`)
  }
  await dialog?.close()
  await setScheme("light")
}

/** A few computed properties of the first element that matches. */
function computed(selector: string, properties: string[]): Promise<Record<string, string> | null> {
  return run(
    `const node = document.querySelector(args[0])
    if (!node) return null
    const style = getComputedStyle(node)
    return Object.fromEntries(args[1].map((name) => [name, style.getPropertyValue(name)]))`,
    selector,
    properties,
  )
}

/** Whether a person can select the text of the first element that matches (its computed user-select). */
const userSelect = (selector: string) =>
  run<string | null>(
    `const node = document.querySelector(args[0])
    if (!node) return null
    const style = getComputedStyle(node)
    return style.getPropertyValue("user-select") || style.getPropertyValue("-webkit-user-select")`,
    selector,
  )

/** A 640 x 400 picture drawn in the page, as a PNG data URL. */
const picture = () =>
  run<string>(
    `const canvas = document.createElement("canvas")
    canvas.width = 640
    canvas.height = 400
    const context = canvas.getContext("2d")
    const gradient = context.createLinearGradient(0, 0, 640, 400)
    gradient.addColorStop(0, "#4a7bd0")
    gradient.addColorStop(1, "#f2c14e")
    context.fillStyle = gradient
    context.fillRect(0, 0, 640, 400)
    context.fillStyle = "#ffffff"
    context.beginPath()
    context.arc(320, 200, 100, 0, Math.PI * 2)
    context.fill()
    return canvas.toDataURL("image/png")`,
  )

beforeAll(async () => {
  app = await launchApp({ env: { LARKSPAN_STANDIN_CHUNK_MS: "1" } })
  await app.session.command("POST", "/window/rect", { width: 1440, height: 900 })
  const connection = await waitOnPage<{ url: string; password: string }>(
    app,
    `const main = document.querySelector("[data-component=app]")
    if (main?.dataset.connection !== "open") return null
    return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
  )
  const directory = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-visual-")))
  execFileSync("git", ["init", "-q"], { cwd: directory })
  mkdirSync(join(directory, "src"))
  writeFileSync(join(directory, "README.md"), "# A small project\n\nUsed by the visual check.\n")
  writeFileSync(
    join(directory, "src/main.ts"),
    Array.from({ length: 80 }, (_, i) => `export function step${i}(value: number): number {\n  return value + ${i} // step ${i}\n}\n`).join("\n"),
  )
  execFileSync("git", ["add", "-A"], { cwd: directory })
  execFileSync("git", ["-c", "user.name=Visual", "-c", "user.email=visual@example.com", "commit", "-qm", "start"], { cwd: directory })
  server = { ...connection, directory }
  segment = Buffer.from(directory).toString("base64url")
  await run("window.__LARKSPAN_SYNC__.watch(args[0])", directory)
  await waitOnPage(app, `return window.__LARKSPAN_SYNC__.directory(args[0]).status === "complete"`, 20_000, directory)
  await waitOnPage(app, "return !!document.querySelector('[data-component=home]')", 20_000)
  await setScheme("light")
}, 120_000)

afterAll(async () => {
  await app?.stop()
  if (server?.directory) rmSync(server.directory, { recursive: true, force: true })
})

describe("every main screen, light and dark", { timeout: 240_000 }, () => {
  it("home", async () => {
    await keep("home")
  })

  it("the new-session view, where the prompt takes typing and a selection", async () => {
    await goTo(`/${segment}/session`)
    await waitOnPage(app, `return !!document.querySelector("[data-component=new-session-view]") && !!document.querySelector(args[0])`, 20_000, EDITOR)
    await click(app, EDITOR)
    await waitOnPage(app, `return document.activeElement?.matches(args[0])`, 5_000, EDITOR)
    await typeText(app, "select these words")
    expect(await run<string>(`return document.querySelector(args[0]).innerText`, EDITOR)).toBe("select these words")
    // Shift+Home selects back to the start of the line, as it does in any text field.
    await press(app, "\uE011", KEY.shift)
    expect(await run<string>("return window.getSelection().toString()")).toBe("select these words")
    for (const selector of [EDITOR, "[data-slot=new-session-root]"]) expect(await userSelect(selector), selector).not.toBe("none")
    await keep("new-session")
    await run(`document.querySelector(args[0]).focus()`, EDITOR)
    await press(app, "a", KEY.control)
    await typeText(app, KEY.backspace)
    await waitOnPage(app, `return document.querySelector(args[0]).innerText.trim() === ""`, 5_000, EDITOR)
  })

  it("a streaming turn whose long prompt collapses to 64 px", async () => {
    const id = await newSession("Streaming")
    const lines = ["slow long 2 for the streaming screen", ...Array.from({ length: 7 }, (_, i) => `line ${i + 2} of a long prompt`)]
    await startPrompt(id, lines.join("\n"))
    await waitOnPage(
      app,
      `return (document.querySelector("[data-slot=session-turn-markdown]")?.textContent.length ?? 0) > 200`,
      30_000,
    )
    const prompt = await waitOnPage<Record<string, string>>(
      app,
      `const message = document.querySelector("[data-component=session-turn] [data-component=user-message][data-can-expand]")
      if (!message) return null
      const box = message.querySelector("[data-slot=user-message-text]")
      const style = getComputedStyle(box)
      return { maxHeight: style.maxHeight, height: style.height, boxSizing: style.boxSizing }`,
      10_000,
    )
    // The text's own box is the 64 px; its padding (room for the button) shows around it.
    expect(prompt).toEqual({ maxHeight: "64px", height: "64px", boxSizing: "content-box" })
    // The turn's sticky block stays under the session title while the column scrolls.
    const sticky = await computed("[data-slot=session-turn-sticky]", ["position", "top"])
    expect(sticky?.position).toBe("sticky")
    await keep("streaming-turn")

    await run(`document.querySelector("[data-component=session-turn] [data-slot=user-message-expand]").click()`)
    // Expanded, the limit is gone and the chevron has turned to point up.
    const expanded = await waitOnPage<{ height: number; label: string }>(
      app,
      `const message = document.querySelector("[data-component=session-turn] [data-component=user-message][data-expanded]")
      if (!message) return null
      const button = message.querySelector("[data-slot=user-message-expand]")
      if (!getComputedStyle(button.querySelector("[data-component=icon]")).transform.startsWith("matrix(-1")) return null
      return { height: parseFloat(getComputedStyle(message.querySelector("[data-slot=user-message-text]")).height), label: button.getAttribute("aria-expanded") }`,
      5_000,
    )
    expect(expanded.height).toBeGreaterThan(64)
    expect(expanded.label).toBe("true")
    await request("POST", `/session/${id}/abort`, {})
    await waitOnPage(app, `return (window.__LARKSPAN_SYNC__.directory(args[0]).session_status[args[1]]?.type ?? "idle") === "idle"`, 20_000, server.directory, id)
  })

  it("the alltools turn with its steps open", async () => {
    const id = await newSession("Every tool")
    await startPrompt(id, "quick alltools")
    await idle(id)
    await showSteps()
    await waitOnPage(app, `return document.querySelectorAll("[data-component=tool-part-wrapper]").length === 13`)
    await run(`document.querySelector("[data-component=tool-part-wrapper][data-tool=write]").scrollIntoView({ block: "start" })`)
    // Lazily drawn blocks keep the size they were last drawn at, so scrolling back does not jump.
    for (const selector of ["[data-component=assistant-message]", "[data-component=tool-trigger]"]) {
      const lazy = await computed(selector, ["content-visibility", "contain-intrinsic-size"])
      expect(lazy, selector).not.toBeNull()
      expect(lazy!["content-visibility"], selector).toBe("auto")
      expect(lazy!["contain-intrinsic-size"], selector).toMatch(/^auto /)
    }
    // What a person reads in the message parts and tool output is selectable; the rows' controls are not.
    await run(`document.querySelector("[data-component=tool-part-wrapper][data-tool=bash] [data-component=tool-trigger]").click()`)
    await waitOnPage(app, `return !!document.querySelector("[data-tool=bash] [data-component=tool-output]")`, 10_000)
    const regions = {
      "[data-slot=session-turn-markdown]": "text",
      "[data-component=user-message] [data-slot=user-message-text]": "text",
      "[data-component=tool-output]": "text",
      "[data-component=todos]": "text",
      "[data-slot=session-turn-collapsible-trigger-content]": "none",
      "[data-component=tool-trigger]": "none",
    }
    const seen = Object.fromEntries(await Promise.all(Object.keys(regions).map(async (selector) => [selector, await userSelect(selector)])))
    expect(seen).toEqual(regions)
    // An edit row's file name and directory are drawn at its title's size.
    const edit = await run<Record<string, string>>(
      `const row = document.querySelector("[data-component=edit-trigger]")
      const slots = ["message-part-title-text", "message-part-title-filename", "message-part-directory"]
      return Object.fromEntries(slots.flatMap((slot) => {
        const node = row.querySelector("[data-slot=" + slot + "]")
        return node ? [[slot, getComputedStyle(node).fontSize]] : []
      }))`,
    )
    expect(edit).toMatchObject({ "message-part-title-text": "14px", "message-part-title-filename": "14px" })
    expect(new Set(Object.values(edit))).toEqual(new Set(["14px"]))
    await keep("alltools-steps")
    await run(`document.querySelector("[data-component=tool-part-wrapper][data-tool=apply_patch]").scrollIntoView({ block: "start" })`)
    await keep("alltools-steps-lower")
  })

  it("the dock with a permission, its frame turning, and with a question", async () => {
    const id = await newSession("Asking")
    await startPrompt(id, "quick permission")
    const wrapper = `${DOCK} [data-component=tool-part-wrapper][data-permission]`
    await waitOnPage(app, `return !!document.querySelector(args[0])`, 20_000, wrapper)
    // The frame is a 1.5 px ring 5 px above the wrapper; its gradient starts at the registered
    // angle and the layer that carries it turns.
    const frame = await run<{ top: number; left: number; right: number; bottom: number; angle: string }>(
      `const wrapper = document.querySelector(args[0])
      const outer = wrapper.getBoundingClientRect()
      const ring = wrapper.querySelector("[data-slot=tool-permission-frame]").getBoundingClientRect()
      const angle = getComputedStyle(wrapper.querySelector("[data-slot=tool-permission-frame-turn]")).getPropertyValue("--border-angle").trim()
      const px = (value) => Math.round(value * 100) / 100
      return { top: px(outer.top - ring.top), left: px(outer.left - ring.left), right: px(ring.right - outer.right), bottom: px(ring.bottom - outer.bottom), angle }`,
      wrapper,
    )
    expect(frame).toEqual({ top: 5, left: 1.5, right: 1.5, bottom: 1.5, angle: "0deg" })
    const turns: string[] = []
    for (let sample = 0; sample < 3; sample++) {
      turns.push(await run<string>(`return getComputedStyle(document.querySelector(args[0] + " [data-slot=tool-permission-frame-turn]")).rotate`, wrapper))
      await new Promise((resolve) => setTimeout(resolve, 400))
    }
    for (const turn of turns) expect(turn).toMatch(/^(none|-?[\d.]+deg)$/)
    expect(new Set(turns).size).toBeGreaterThan(1)
    await keep("dock-permission")
    await clickText(`${DOCK} [data-slot=permission-actions] button`, "Allow once")
    await idle(id)

    await startPrompt(id, "quick question")
    await waitOnPage(app, `return !!document.querySelector(args[0])`, 20_000, `${DOCK} [data-question]`)
    await keep("dock-question")
    await clickText(`${DOCK} [data-slot=question-option]`, "Thorough")
    await idle(id)
  })

  it("a sub-agent's permission in its task row", async () => {
    const id = await newSession("Sub-agent")
    await startPrompt(id, "quick childpermission")
    await waitOnPage(app, `return !!document.querySelector("[data-component=task-tool][data-waiting-permission] [data-slot=permission-actions]")`, 30_000)
    await run(`document.querySelector("[data-component=task-tool]").scrollIntoView({ block: "center" })`)
    await keep("task-permission")
    await clickText("[data-component=task-tool] [data-slot=permission-actions] button", "Allow once")
    await idle(id)
  })

  it("a long Markdown answer with code, a table, maths and a quote", async () => {
    const id = await newSession("Markdown")
    await startPrompt(id, "markdown")
    await idle(id)
    await waitOnPage(
      app,
      `const root = document.querySelector("[data-slot=session-turn-markdown]")
      return !!root?.querySelector(".katex") && !!root.querySelector("table") && !!root.querySelector("blockquote") &&
        !!root.querySelector("pre code span[style], pre.shiki, .shiki")`,
      20_000,
    )
    await run(`document.querySelector("[data-slot=session-turn-markdown] table").scrollIntoView({ block: "center" })`)
    await keep("markdown")
    await run(`document.querySelector("[data-slot=session-turn-markdown] .katex-display, [data-slot=session-turn-markdown] .katex").scrollIntoView({ block: "center" })`)
    await keep("markdown-maths")
  })

  it("the image preview of an attached picture", async () => {
    const id = await newSession("Picture")
    const url = await picture()
    await request("POST", `/session/${id}/message`, {
      parts: [
        { type: "text", text: "quick what is in this picture" },
        { type: "file", mime: "image/png", filename: "picture.png", url },
      ],
    })
    await idle(id)
    await waitOnPage(app, `return !!document.querySelector("[data-slot=user-message-attachment][data-type=image]")`, 10_000)
    const preview = {
      async show() {
        await click(app, "[data-slot=user-message-attachment][data-type=image]")
        await waitOnPage(
          app,
          `const image = document.querySelector("[data-component=image-preview] img")
          return !!image && image.complete && image.naturalWidth > 0`,
          10_000,
        )
      },
      async close() {
        if (!(await run<boolean>(`return !!document.querySelector("[data-component=image-preview]")`))) return
        await press(app, KEY.escape)
        await waitOnPage(app, `return !document.querySelector("[data-component=image-preview]")`, 5_000)
      },
    }
    await preview.show()
    await keep("image-preview", preview)
  })

  it("the review with a diff and an open line comment, and a file tab", async () => {
    await waitOnPage(app, `return document.querySelector('[data-action=sidebar-toggle]')?.getAttribute('aria-expanded') ?? null`)
    if ((await run<string>(`return document.querySelector('[data-action=sidebar-toggle]').getAttribute('aria-expanded')`)) === "true")
      await run(`document.querySelector('[data-action=sidebar-toggle]').click()`)
    const id = await newSession("Review")
    await startPrompt(id, "quick changes 12")
    await idle(id)
    const toggle = "#ferncast-titlebar-right [aria-controls=review-panel]"
    await waitOnPage(app, `return !!document.querySelector(args[0])`, 10_000, toggle)
    if ((await run<string>(`return document.querySelector(args[0]).getAttribute("aria-expanded")`, toggle)) === "false")
      await run(`document.querySelector(args[0]).click()`, toggle)
    const changed = "larkspan-changes/area-00/part-0/file-0003.ts"
    const item = `${REVIEW} [data-slot=session-review-accordion-item][data-file="${changed}"]`
    const diffRoot = `document.querySelector('${item} diffs-container')?.shadowRoot`
    await waitOnPage(app, `return !!document.querySelector(args[0])`, 20_000, `${item} [data-slot=session-review-accordion-trigger]`)
    await run(`document.querySelector(args[0]).click()`, `${item} [data-slot=session-review-accordion-trigger]`)
    await waitOnPage(app, `return !!${diffRoot}?.querySelector('[data-line]')`, 20_000)
    const point = (line: number) =>
      waitOnPage<{ x: number; y: number }>(
        app,
        `const row = ${diffRoot}?.querySelector('[data-code]:not([data-deletions]) [data-line="${line}"], [data-line="${line}"]')
        if (!row) return null
        row.scrollIntoView({ block: "center" })
        const box = row.getBoundingClientRect()
        return { x: Math.round(box.left + 60), y: Math.round(box.top + box.height / 2) }`,
      )
    await drag(app, await point(4), await point(5))
    await waitOnPage(app, `return !!document.querySelector(args[0])`, 10_000, `${REVIEW} [data-slot=line-comment-textarea]`)
    await run(`document.querySelector(args[0]).focus()`, `${REVIEW} [data-slot=line-comment-textarea]`)
    await typeText(app, "Why is this added twice?")
    expect(await run<string>(`return document.querySelector(args[0]).value`, `${REVIEW} [data-slot=line-comment-textarea]`)).toBe("Why is this added twice?")
    // What a person writes there is text they can select, with the pointer as in any other field.
    const textarea = `${REVIEW} [data-slot=line-comment-textarea]`
    expect(await userSelect(textarea)).toBe("text")
    const field = await run<{ x: number; y: number }>(
      `const box = document.querySelector(args[0]).getBoundingClientRect()
      return { x: Math.round(box.left + 10), y: Math.round(box.top + 16) }`,
      textarea,
    )
    await drag(app, field, { x: field.x + 120, y: field.y })
    const selected = await run<string>(`const node = document.querySelector(args[0]); return node.value.slice(node.selectionStart, node.selectionEnd)`, textarea)
    expect(selected.length).toBeGreaterThan(3)
    expect("Why is this added twice?").toContain(selected)
    // The review's header sticks at its top, the files' headers 40 px down.
    expect(await computed(`${REVIEW} [data-slot=session-review-header]`, ["position", "top"])).toEqual({ position: "sticky", top: "0px" })
    expect(await computed(`${item} [data-slot=session-review-accordion-header]`, ["position", "top"])).toEqual({ position: "sticky", top: "40px" })
    await keep("review-comment")
    await press(app, KEY.escape)

    await waitOnPage(app, `return !!document.querySelector('#file-tree-panel [data-slot=file-tree-node][data-path="src"]')`, 20_000)
    await run(`document.querySelector('#file-tree-panel [data-slot=file-tree-node][data-path="src"]').click()`)
    await waitOnPage(app, `return !!document.querySelector('#file-tree-panel [data-slot=file-tree-node][data-path="src/main.ts"]')`, 10_000)
    await run(`document.querySelector('#file-tree-panel [data-slot=file-tree-node][data-path="src/main.ts"]').click()`)
    await waitOnPage(
      app,
      `return !!document.querySelector('[data-component=file-tab-content] diffs-container')?.shadowRoot?.querySelector('[data-line] span[style*="--syntax"]')`,
      20_000,
    )
    expect(await userSelect("[data-component=file-tab-content] [data-slot=file-tab-code]")).toBe("text")
    await keep("file-tab")
  })

  it("a 767 px window", async () => {
    await app.session.command("POST", "/window/rect", { width: 767, height: 900 })
    const width = await waitOnPage<number>(app, `return window.innerWidth <= 767 && window.innerWidth`, 5_000)
    expect(width).toBeLessThanOrEqual(767)
    await waitOnPage(app, `return !!document.querySelector("[data-component=session-mobile-tabs]")`, 10_000)
    await keep("narrow-767")
    await app.session.command("POST", "/window/rect", { width: 1440, height: 900 })
  })
})

describe("Ctrl+Shift+S", { timeout: 120_000 }, () => {
  // Two commands share the key; the one the page registered later holds it: a session page's
  // "new session" over the application's colour-scheme cycle.
  it("starts a new session on a session page and cycles the colour scheme elsewhere", async () => {
    await newSession("Shortcut")
    const scheme = await run<string | null>(`return localStorage.getItem("ferncast-color-scheme")`)
    await run("document.activeElement?.blur()")
    await press(app, "s", KEY.control, KEY.shift)
    await waitOnPage(
      app,
      `return location.pathname === args[0] && !!document.querySelector("[data-component=new-session-view]")`,
      10_000,
      `/${segment}/session`,
    )
    expect(await run<string | null>(`return localStorage.getItem("ferncast-color-scheme")`)).toBe(scheme)

    await goTo("/")
    await waitOnPage(app, "return !!document.querySelector('[data-component=home]')", 20_000)
    await run("document.activeElement?.blur()")
    await press(app, "s", KEY.control, KEY.shift)
    await waitOnPage(app, `return localStorage.getItem("ferncast-color-scheme") !== args[0]`, 5_000, scheme)
    await closeToasts()
    await setScheme("light")
  })
})
