// One journey through the whole application as a new user takes it, in the real window under a
// window manager, against the stand-in agent server: an empty home, a project opened through the
// GTK folder chooser, a prompt with a file mention, a command and a pasted picture, a scripted
// turn with a permission answered from the dock, a review comment that travels with the next
// prompt, the terminal, a second session and the way back, Hindi and a dark theme, a quit and
// relaunch that brings everything back, and a kill in the middle of a turn that loses nothing.
// Every step keeps a screenshot under test-results/journey/.

import { type ChildProcess, execFileSync, spawn } from "node:child_process"
import { mkdirSync, mkdtempSync, readdirSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import type { MessageWithParts } from "../../web/src/sdk"
import { overrides as hindi } from "../../web/src/i18n/hi"
import { dict as english } from "../../web/src/i18n/en"
import { appDataDir, findProcess, freePort, isAlive, launchApp, pressWithControl, repoRoot, type RunningApp, screenshot, waitOnPage } from "./harness"
import { click, clickText, drag, KEY, press, typeText } from "./input"
import { serverCall } from "./page-server"
import { startOtherProgram } from "./support/other-program"
import { png } from "./support/png"

const EDITOR = "[data-component=prompt-input]"
const POPOVER = "[data-component=prompt-popover]"
const SIDEBAR = "[data-component=sidebar-nav-desktop]"
const REVIEW = "[data-component=session-review]"
const REVIEW_TOGGLE = "#ferncast-titlebar-right [aria-controls=review-panel]"
const TERMINAL_SCREEN = "#terminal-panel [data-component=terminal] .xterm-rows"
const NOTES = "larkspan-notes.md"
const TIMELINE = "[data-slot=message-timeline-scroll]"
/** How far the conversation's column (args[0]) is from its end, in pixels. */
const FROM_BOTTOM = `const view = document.querySelector(args[0]); return view.scrollHeight - view.clientHeight - view.scrollTop`

// A 2×2 picture: what a person copies from an image viewer.
const PICTURE = png(2, 2)

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms))

/** Keeps the step's screenshot in test-results/journey/. */
const shot = (app: RunningApp, name: string) => screenshot(app, `journey/${name}`)

/** Keeps the whole X screen (native windows included) in test-results/journey/. */
function screen(name: string) {
  const folder = join(repoRoot, "test-results", "journey")
  mkdirSync(folder, { recursive: true })
  execFileSync("ffmpeg", ["-loglevel", "error", "-y", "-f", "x11grab", "-i", process.env.DISPLAY!, "-frames:v", "1", join(folder, `${name}.png`)])
}

/** The X window ids of the application process that runs with this home. */
function appWindows(home: string): string[] {
  const pid = findProcess("larkspan", `HOME=${home}`)
  if (pid === undefined) return []
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--pid", String(pid)], { timeout: 10_000 })
      .toString()
      .trim()
      .split("\n")
      .filter(Boolean)
  } catch {
    return [] // xdotool exits 1 when nothing matches
  }
}

function windowGeometry(id: string): { x: number; y: number; width: number; height: number } {
  const values = Object.fromEntries(
    execFileSync("xdotool", ["getwindowgeometry", "--shell", id])
      .toString()
      .trim()
      .split("\n")
      .map((line) => line.split("=") as [string, string]),
  )
  return { x: Number(values.X), y: Number(values.Y), width: Number(values.WIDTH), height: Number(values.HEIGHT) }
}

/** The texts a person sees: visible text nodes outside what the agent or the person wrote. */
const VISIBLE_TEXTS = `
  const skip = "[data-message-id], [data-component=prompt-input], [data-component=terminal], [data-component=markdown], [data-session-id] [data-slot=session-title], [data-slot=home-project]"
  const texts = new Set()
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT)
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent.trim()
    const element = node.parentElement
    if (!text || !element || element.closest(skip)) continue
    const box = element.getBoundingClientRect()
    if (box.width === 0 || box.height === 0 || getComputedStyle(element).visibility === "hidden") continue
    texts.add(text)
  }
  return [...texts]`

describe("a person's journey through the application", () => {
  const root = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-journey-")))
  const home = join(root, "home")
  const project = join(root, "orchard")
  const segment = Buffer.from(project).toString("base64url")
  let windowManager: ChildProcess | undefined
  let app: RunningApp
  let port = 0
  const sessions = { first: "", second: "", killed: "" }

  const start = async () => {
    // Started from the home folder, as from a desktop launcher: the server then knows no project.
    app = await launchApp({ home, cwd: home, env: { FERNCAST_PORT: String(port), LARKSPAN_STANDIN_CHUNK_MS: "8" } })
  }
  const serverPid = () => findProcess("larkspan-cli", `HOME=${home}`)
  const messages = (id: string) => serverCall<MessageWithParts[]>(app, "GET", `/session/${id}/message`, project)
  const editorText = () => app.session.execute<string>(`return document.querySelector(args[0])?.innerText.replace(/\\u00a0/g, " ") ?? ""`, EDITOR)
  const atSession = (id: string) => waitOnPage(app, "return location.pathname.endsWith('/session/' + args[0])", 15_000, id)
  const sendLabel = () => app.session.execute<string | null>(`return document.querySelector("[data-action=prompt-submit]")?.getAttribute("aria-label") ?? null`)
  const idle = (id: string, timeoutMs = 60_000) =>
    waitOnPage(app, `return (window.__LARKSPAN_SYNC__.directory(args[0]).session_status[args[1]]?.type ?? "idle") === "idle"`, timeoutMs, project, id)

  /** Clicks once nothing covers the element's middle (dialogs and toasts animate in and out). */
  async function clickWhenClear(selector: string) {
    await waitOnPage(
      app,
      `const element = document.querySelector(args[0]); if (!element) return false
      const box = element.getBoundingClientRect()
      const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2)
      return !!top && (top === element || element.contains(top))`,
      10_000,
      selector,
    )
    await click(app, selector)
  }

  /** Puts a picture on the system clipboard as another program would, and pastes it. */
  async function pastePicture() {
    const file = join(root, "picture.png")
    writeFileSync(file, PICTURE)
    const owner = await startOtherProgram("clipboard-image", file)
    try {
      await press(app, "v", KEY.control)
      await waitOnPage(app, `return !!document.querySelector("[data-component=prompt-image-attachments] [data-slot=prompt-attachment]")`, 10_000).catch(async (error) => {
        await shot(app, "paste-missing")
        throw error
      })
    } finally {
      owner.end()
    }
  }

  // The steps build on each other: after one fails, the rest are skipped rather than failed.
  let failed = false
  const step = (name: string, body: () => Promise<void>, timeoutMs: number) =>
    it(name, async (context) => {
      if (failed) context.skip()
      try {
        await body()
      } catch (error) {
        failed = true
        throw error
      }
    }, timeoutMs)

  beforeAll(async () => {
    mkdirSync(home)
    mkdirSync(join(project, "src"), { recursive: true })
    writeFileSync(join(project, "README.md"), "# Orchard\n\nApples, pears and plums.\n")
    writeFileSync(join(project, "src", "harvest.ts"), "export const baskets = 3\n")
    const git = (...args: string[]) => execFileSync("git", args, { cwd: project, stdio: "ignore" })
    git("init", "-q", "-b", "main")
    git("add", ".")
    git("-c", "user.email=t@example.com", "-c", "user.name=t", "commit", "-q", "-m", "first")
    windowManager = spawn("openbox", [], { stdio: "ignore" })
    await pause(500)
    port = await freePort()
    await start()
  }, 90_000)

  afterAll(async () => {
    await app?.stop()
    if (windowManager?.pid) windowManager.kill("SIGTERM")
    try {
      rmSync(root, { recursive: true, force: true })
    } catch {}
  })

  step("1. starts on an empty home and opens a project through the folder chooser", async () => {
    await waitOnPage(app, `return !!document.querySelector("[data-component=home]")`, 30_000)
    // A new home: nothing remembered, so only the folder the server started in is listed.
    const listed = await app.session.execute<string[]>(`return [...document.querySelectorAll("[data-slot=home-project]")].map((row) => row.dataset.directory)`)
    await shot(app, "1-new-home")
    expect(listed).toEqual([home])
    expect(await app.session.execute<string>(`return document.querySelector("[data-action=open-project]").innerText`)).toContain(english["command.project.open"])

    const before = new Set(appWindows(home))
    await click(app, "[data-action=open-project]")
    let chooser: string | undefined
    for (let i = 0; i < 100 && !chooser; i++) {
      chooser = appWindows(home).find((id) => !before.has(id))
      if (!chooser) await pause(100)
    }
    expect(chooser, "the folder chooser opened").toBeDefined()
    // Real key events (XTEST) to the focused chooser: the location field takes a typed path.
    execFileSync("xdotool", ["windowfocus", "--sync", chooser!])
    await pause(300)
    // Out of the chooser's "Recent" list into the home folder, then the project's path typed into
    // the location field (without the slash that completion offers) and Return.
    execFileSync("xdotool", ["key", "alt+Home"])
    await pause(500)
    execFileSync("xdotool", ["key", "ctrl+l"])
    execFileSync("xdotool", ["type", "--delay", "5", project])
    await pause(500)
    // The chooser is a native window, outside the web view's screenshots: the whole screen is kept.
    screen("1-folder-chooser")
    execFileSync("xdotool", ["key", "Delete", "Return"])
    await pause(800)
    screen("1-folder-chooser-after-return")
    await waitOnPage(app, "return location.pathname.startsWith('/' + args[0] + '/session')", 20_000, segment)
    await waitOnPage(app, "return !!document.querySelector(args[0])", 20_000, EDITOR)
    expect(appWindows(home)).not.toContain(chooser)
    await shot(app, "1-project-open")
  }, 60_000)

  step("2. sends a prompt with a file mention, a command and a pasted picture", async () => {
    await click(app, EDITOR)
    await typeText(app, "/rev")
    await waitOnPage(app, `return document.querySelector(args[0] + " [data-active]")?.dataset.key === "custom.review"`, 15_000, POPOVER)
    await typeText(app, KEY.tab)
    await waitOnPage(app, `return document.querySelector(args[0])?.innerText.replace(/\\u00a0/g, " ") === "/review "`, 5_000, EDITOR)
    await typeText(app, "journey permission @READ")
    await waitOnPage(app, `return document.querySelector(args[0] + " [data-active]")?.dataset.key === "file:README.md"`, 15_000, POPOVER)
    await typeText(app, KEY.tab)
    await waitOnPage(app, `return !!document.querySelector(args[0] + " [data-type=file][data-path='README.md']")`, 5_000, EDITOR)
    await pastePicture()
    expect(await editorText()).toContain("/review journey permission @README.md")
    await shot(app, "2-prompt-written")

    await typeText(app, KEY.enter)
    await waitOnPage(app, `return document.querySelectorAll("[data-message-id]").length >= 1`, 15_000)
    sessions.first = await waitOnPage<string>(app, "return location.pathname.match(/\\/session\\/([^/]+)$/)?.[1] ?? null", 15_000)
    const user = await waitOnPage<MessageWithParts | null>(
      app,
      `const headers = { Authorization: "Basic " + btoa("ferncast:" + window.__FERNCAST__.serverPassword), "x-ferncast-directory": args[0] }
      const base = document.querySelector("[data-component=app]").dataset.server
      const response = await window.__PLATFORM__.http.fetch(base + "/session/" + args[1] + "/message", { headers })
      const list = await response.json()
      return list.find((message) => message.info.role === "user") ?? null`,
      15_000,
      project,
      sessions.first,
    )
    const text = user!.parts.map((part) => (part as { text?: string }).text ?? "").join("")
    expect(text).toContain("Review the uncommitted changes.")
    // A command carries its arguments as text (the mention included) and the pictures as files.
    expect(text).toContain("journey permission @README.md")
    const files = user!.parts.filter((part) => part.type === "file") as { mime: string; url: string }[]
    expect(files.map((file) => file.mime)).toEqual(["image/png"])
    // The clipboard hands the picture over as a PNG of its own encoding: the same 2×2 picture.
    const sent = Buffer.from(files[0]!.url.replace(/^data:image\/png;base64,/, ""), "base64")
    expect([sent.subarray(1, 4).toString(), sent.readUInt32BE(16), sent.readUInt32BE(20)]).toEqual(["PNG", 2, 2])
  }, 60_000)

  step("3. watches the turn stream and answers its permission from the dock", async () => {
    await waitOnPage(app, `return !!document.querySelector("[data-component=session-prompt-dock] [data-permission]")`, 30_000)
    // The steps open from the turn's trigger, as a person would open them; while the turn works
    // they show its reasoning.
    const openSteps = `const turn = [...document.querySelectorAll("[data-message-id]")].at(-1)
      if (!turn.querySelector("[data-tool=bash]")) turn.querySelector("[data-slot=session-turn-collapsible-trigger-content]")?.click()`
    await app.session.execute(openSteps)
    await waitOnPage(app, `return !![...document.querySelectorAll("[data-message-id]")].at(-1)?.querySelector("[data-component=reasoning-part]")`, 10_000)
    await shot(app, "3-permission")
    await clickText(app, "[data-component=session-prompt-dock] [data-permission] button", "Allow once")
    await idle(sessions.first)
    await waitOnPage(app, `return document.querySelector("[data-action=prompt-submit]")?.getAttribute("aria-label") === "Send"`, 15_000)
    // What the finished turn shows: the command it ran, the edit, highlighted code and maths.
    await app.session.execute(openSteps)
    const seen = await waitOnPage<Record<string, boolean> | null>(
      app,
      `const turn = [...document.querySelectorAll("[data-message-id]")].at(-1)
      const seen = {
        bash: !!turn?.querySelector("[data-tool=bash]"),
        edit: !!turn?.querySelector("[data-tool=edit]"),
        code: !!turn?.querySelector("pre.shiki"),
        maths: !!turn?.querySelector(".katex"),
      }
      return Object.values(seen).every(Boolean) ? seen : null`,
      20_000,
    ).catch(async (error) => {
      await shot(app, "3-turn-missing")
      throw error
    })
    expect(seen).toEqual({ bash: true, edit: true, code: true, maths: true })
    const answer = (await messages(sessions.first)).find((message) => message.info.role === "assistant")!
    expect(answer.info).not.toHaveProperty("error")
    await shot(app, "3-turn-done")
  }, 90_000)

  step("4. reviews the edit and comments on a line, which joins the prompt as a chip", async () => {
    // The review wants the room the file tree takes beside it: close the tree, open the review.
    const toggle = async (selector: string, open: boolean) => {
      const expanded = await app.session.execute<string | null>(`return document.querySelector(args[0])?.getAttribute("aria-expanded") ?? null`, selector)
      if ((expanded === "true") !== open) await app.session.execute(`document.querySelector(args[0]).click()`, selector)
      await waitOnPage(app, `return document.querySelector(args[0])?.getAttribute("aria-expanded") === args[1]`, 5_000, selector, String(open))
    }
    await toggle("#ferncast-titlebar-right [aria-controls=file-tree-panel]", false)
    await toggle(REVIEW_TOGGLE, true)
    const item = `${REVIEW} [data-slot=session-review-accordion-item][data-file="${NOTES}"]`
    await waitOnPage(app, `return !!document.querySelector(args[0])`, 20_000, item)
    const diff = `document.querySelector('${item} diffs-container')?.shadowRoot`
    // The list may be drawn again while the session's changes arrive: find the header afresh.
    await waitOnPage(
      app,
      `const trigger = document.querySelector(args[0])
      if (!trigger) return false
      if (trigger.getAttribute("aria-expanded") !== "true") trigger.click()
      return true`,
      20_000,
      `${item} [data-slot=session-review-accordion-trigger]`,
    )
    const point = await waitOnPage<{ x: number; y: number }>(
      app,
      `const row = (${diff})?.querySelector('[data-line="1"]')
      if (!row) return null
      row.scrollIntoView({ block: "center" })
      const box = row.getBoundingClientRect()
      return { x: Math.round(box.left + 60), y: Math.round(box.top + box.height / 2) }`,
      20_000,
    ).catch(async (error) => {
      await shot(app, "4-diff-missing")
      throw error
    })
    await drag(app, point, point)
    await waitOnPage(app, `return !!document.querySelector(args[0])`, 10_000, `${REVIEW} [data-slot=line-comment-textarea]`)
    await app.session.execute(`document.querySelector(args[0]).focus()`, `${REVIEW} [data-slot=line-comment-textarea]`)
    await typeText(app, "Say why here" + KEY.enter)
    await waitOnPage(app, `return !!document.querySelector("[data-component=prompt-context-items] [data-slot=prompt-context-item][data-comment]")`, 10_000)
    const chip = await app.session.execute<string>(`return document.querySelector("[data-component=prompt-context-items] [data-slot=prompt-context-item][data-comment]").textContent`)
    // The chip names the file (shortened to fit), the line and the comment.
    expect(chip).toMatch(/^larkspan-n.*\.md:1Say why here$/)
    await shot(app, "4-review-comment")
  }, 60_000)

  step("5. runs a command in the terminal", async () => {
    await pressWithControl(app.session, "`")
    await waitOnPage(app, "return document.activeElement?.closest?.('[data-component=terminal]') != null", 15_000)
    await typeText(app, "echo journey-$((6*7))" + KEY.enter)
    await waitOnPage(app, `return /^journey-42$/m.test(document.querySelector(args[0])?.innerText ?? "")`, 15_000, TERMINAL_SCREEN)
    await shot(app, "5-terminal")
  }, 45_000)

  step("6. opens a second session from the sidebar and comes back with the keyboard to the review as it was", async () => {
    await click(app, `${SIDEBAR} [data-action=sidebar-new-session], [data-action=sidebar-header-new-session]`)
    await waitOnPage(app, `return location.pathname === "/" + args[0] + "/session"`, 10_000, segment)
    await click(app, EDITOR)
    await typeText(app, "quick second thoughts" + KEY.enter)
    sessions.second = await waitOnPage<string>(app, "return location.pathname.match(/\\/session\\/([^/]+)$/)?.[1] ?? null", 15_000)
    await idle(sessions.second)
    await shot(app, "6-second-session")

    // Back to the first with the keyboard: the sidebar lists the newest first.
    await press(app, KEY.down, KEY.alt)
    await atSession(sessions.first)
    // The review comes back as it was left: open, the edited file expanded with its comment.
    const notes = `${REVIEW} [data-slot=session-review-accordion-item][data-file="${NOTES}"]`
    await waitOnPage(app, `return document.querySelector(args[0])?.getAttribute("aria-expanded") === "true"`, 10_000, REVIEW_TOGGLE)
    await waitOnPage(app, `return document.querySelector(args[0])?.getAttribute("aria-expanded") === "true"`, 10_000, `${notes} [data-slot=session-review-accordion-trigger]`)
    await waitOnPage(app, `return !!document.querySelector(args[0])`, 10_000, `${notes} [data-component=line-comment]`)
    // The conversation opens on its newest turn, as every session does.
    await waitOnPage(app, `const view = document.querySelector(args[0]); return !!view && view.scrollHeight - view.clientHeight - view.scrollTop < 2`, 10_000, TIMELINE)
    await shot(app, "6-back-to-first")
  }, 60_000)

  step("7. speaks Hindi in a dark theme", async () => {
    const background = () => app.session.execute<string>(`return getComputedStyle(document.body).backgroundColor`)
    const lightBackground = await background()
    await press(app, ",", KEY.control)
    await waitOnPage(app, `return !!document.querySelector("[data-component=dialog-settings]")`, 10_000)
    await clickWhenClear("[data-action=settings-language]")
    await clickText(app, "[role=option]", "हिन्दी")
    await waitOnPage(app, `return document.documentElement.lang === "hi"`, 10_000)
    await clickWhenClear("[data-action=settings-color-scheme]")
    await clickText(app, "[role=option]", hindi["theme.scheme.dark"]!)
    await waitOnPage(app, `return document.documentElement.dataset.colorScheme === "dark"`, 10_000)
    await shot(app, "7-settings-hindi-dark")
    // Where Hindi has its own text, the English one never shows: an English text counts only when
    // every key that holds it has a Hindi text of its own (others fall back to English by design).
    const ownHindi = (key: string) => Object.hasOwn(hindi, key) && hindi[key as keyof typeof hindi] !== english[key as keyof typeof english]
    const keysByText = new Map<string, string[]>()
    for (const [key, text] of Object.entries(english)) keysByText.set(text, [...(keysByText.get(text) ?? []), key])
    const translated = new Set([...keysByText].filter(([, keys]) => keys.every(ownHindi)).map(([text]) => text))
    const fellThrough = (texts: string[]) => texts.filter((text) => translated.has(text))
    expect(fellThrough(await app.session.execute<string[]>(VISIBLE_TEXTS))).toEqual([])
    await press(app, KEY.escape)
    await waitOnPage(app, `return !document.querySelector("[data-component=dialog-settings]")`, 10_000)
    expect(await background()).not.toBe(lightBackground)
    expect(fellThrough(await app.session.execute<string[]>(VISIBLE_TEXTS))).toEqual([])
    await shot(app, "7-session-hindi-dark")
    await app.session.execute(`history.pushState(null, "", "/"); window.dispatchEvent(new PopStateEvent("popstate"))`)
    await waitOnPage(app, `return !!document.querySelector("[data-component=home]")`, 10_000)
    expect(fellThrough(await app.session.execute<string[]>(VISIBLE_TEXTS))).toEqual([])
    await shot(app, "7-home-hindi-dark")
    await app.session.execute(`history.back()`)
    await atSession(sessions.first)
  }, 60_000)

  step("8. quits and comes back as it was left", async () => {
    // An unsent draft with a picture, the terminal showing a marker, and the window somewhere.
    // The open terminal takes the focus once its emulator is back after the return to the
    // session: only then is the editor focused, or the draft's keys would land in the terminal.
    await waitOnPage(app, `return !!document.querySelector(args[0])`, 15_000, TERMINAL_SCREEN)
    await pause(300)
    await app.session.execute(`document.querySelector(args[0]).focus()`, EDITOR)
    await typeText(app, "a draft for tomorrow")
    await pastePicture()
    await pressWithControl(app.session, "`")
    const terminalOpen = await app.session.execute<boolean>("return !!document.getElementById('terminal-panel')")
    if (!terminalOpen) await pressWithControl(app.session, "`")
    await waitOnPage(app, "return document.activeElement?.closest?.('[data-component=terminal]') != null", 15_000)
    await typeText(app, "echo kept-$((40+2))" + KEY.enter)
    await waitOnPage(app, `return /^kept-42$/m.test(document.querySelector(args[0])?.innerText ?? "")`, 15_000, TERMINAL_SCREEN)
    // The terminal took its room from the conversation, which still ends with its newest turn.
    await pause(500)
    expect(await app.session.execute<number>(FROM_BOTTOM, TIMELINE)).toBeLessThan(2)
    const [window] = appWindows(home)
    execFileSync("xdotool", ["windowmove", "--sync", window!, "60", "40"])
    await pause(800)
    const placement = windowGeometry(window!)
    const oldServer = serverPid()
    expect(oldServer).toBeDefined()
    // Store writes are coalesced: give the records a moment to reach their files.
    await pause(1_500)
    await shot(app, "8-before-quit")
    await app.stop()
    for (let i = 0; i < 50 && isAlive(oldServer!); i++) await pause(100)
    expect(isAlive(oldServer!), "the first run's server is gone").toBe(false)

    await start()
    await atSession(sessions.first)
    // How the conversation's column moves while the restored page settles, for the check below.
    await app.session.execute(`window.__column = []
      const sample = () => {
        const view = document.querySelector(args[0])
        const last = window.__column[window.__column.length - 1]
        const now = view ? [view.scrollTop, view.scrollHeight, view.clientHeight].map(Math.round).join("/") : "none"
        if (now !== last?.split(" ")[1]) window.__column.push(Math.round(performance.now()) + " " + now)
        if (window.__column.length < 200) requestAnimationFrame(sample)
      }
      sample()`, TIMELINE)
    await waitOnPage(app, `return document.querySelector(args[0])?.innerText.includes("a draft for tomorrow")`, 20_000, EDITOR)
    await waitOnPage(app, `return !!document.querySelector("[data-component=prompt-image-attachments] [data-slot=prompt-attachment]")`, 10_000)
    await waitOnPage(app, `return document.documentElement.lang === "hi" && document.documentElement.dataset.colorScheme === "dark"`, 10_000)
    await waitOnPage(app, `return document.querySelector(args[0])?.getAttribute("aria-expanded") === "true"`, 10_000, REVIEW_TOGGLE)
    await waitOnPage(app, `return /^kept-42$/m.test(document.querySelector(args[0])?.innerText ?? "")`, 20_000, TERMINAL_SCREEN)
    const [again] = appWindows(home)
    const restored = windowGeometry(again!)
    expect({ ...restored, x: Math.abs(restored.x - placement.x) <= 2, y: Math.abs(restored.y - placement.y) <= 2 }).toEqual({
      ...placement,
      x: true,
      y: true,
    })
    expect(serverPid()).not.toBe(oldServer)
    // The conversation opens on its newest turn, as every session does, once the restored
    // panels have taken their room, and stays there.
    await waitOnPage(app, `return (() => { ${FROM_BOTTOM} })() < 2`, 10_000, TIMELINE).catch(() => undefined)
    await pause(1_000)
    const settled = await app.session.execute<number>(FROM_BOTTOM, TIMELINE)
    expect(settled, (await app.session.execute<string[]>("return window.__column")).join(", ")).toBeLessThan(2)
    await shot(app, "8-after-relaunch")
  }, 120_000)

  step("9. loses nothing when killed in the middle of a turn", async () => {
    const stores = () => readdirSync(appDataDir(home)).sort()
    // A store being saved just now may show its temporary file, gone once the save ends.
    const before = stores().filter((name) => !/\.tmp-/.test(name))
    const created = await serverCall<{ id: string }>(app, "POST", "/session", project, { title: "Interrupted" })
    sessions.killed = created.id
    await app.session.execute(`history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`, `/${segment}/session/${created.id}`)
    await atSession(created.id)
    await waitOnPage(app, `return !!document.querySelector(args[0])`, 15_000, EDITOR)
    await app.session.execute(`document.querySelector(args[0]).focus()`, EDITOR)
    await typeText(app, "quick slow stream 4" + KEY.enter)
    // Some of the answer is on screen when the application is killed.
    const streamed = `const store = window.__LARKSPAN_SYNC__.directory(args[0])
      const answer = (store.message[args[1]] ?? []).find((message) => message.role === "assistant")
      const text = (answer ? store.part[answer.id] ?? [] : []).filter((part) => part.type === "text").map((part) => part.text).join("")
      return text.length > 40 && document.querySelector("[data-message-id]")?.innerText.includes(text.slice(0, 30)) ? text : null`
    await waitOnPage(app, streamed, 30_000, project, created.id)
    const server = serverPid()!
    const shell = findProcess("larkspan", `HOME=${home}`)!
    process.kill(shell, "SIGKILL")
    for (let i = 0; i < 100 && isAlive(server); i++) await pause(100)
    expect(isAlive(server), "no orphan server").toBe(false)
    await app.stop()

    await start()
    await app.session.execute(`history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`, `/${segment}/session/${created.id}`)
    await atSession(created.id)
    const answer = await waitOnPage<MessageWithParts | null>(
      app,
      `const store = window.__LARKSPAN_SYNC__?.directory(args[0])
      if (!store) return null
      const id = (store.message[args[1]] ?? []).find((message) => message.role === "assistant")?.id
      return id ? { info: (store.message[args[1]] ?? []).find((message) => message.id === id), parts: store.part[id] ?? [] } : null`,
      20_000,
      project,
      created.id,
    )
    expect(answer!.info).toMatchObject({ error: { name: "MessageAbortedError" } })
    const partial = answer!.parts.filter((part) => part.type === "text").map((part) => (part as { text: string }).text).join("")
    expect(partial.length).toBeGreaterThan(40)
    await waitOnPage(app, `return document.querySelector("[data-message-id]")?.innerText.includes(args[0])`, 20_000, partial.slice(0, 30))
    // Every store is still there, none set aside as damaged, and no temporary file is left (one
    // that a save of the running application holds for a moment goes when the save ends).
    const leftovers = () => stores().filter((name) => /\.tmp-|corrupt|\.bak/.test(name))
    for (let i = 0; i < 30 && leftovers().length > 0; i++) await pause(100)
    const after = stores()
    expect(leftovers()).toEqual([])
    expect(after).toEqual(expect.arrayContaining(before))
    await shot(app, "9-after-kill")
  }, 120_000)
})
