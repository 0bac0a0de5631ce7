// The application's frame in the real window, under a window manager: it starts on the project
// remembered from the last run, steps through sessions with Alt+Down, archives one, runs a
// workspace's whole life from the sidebar (create, rename, reset, delete) and reorders workspaces
// by dragging them, a double click on the title bar strip maximises and restores the window, a
// second launch hands its open-project link to the running window, and in Hindi the GTK folder
// chooser opened with Ctrl+O carries its Hindi title.

import { type ChildProcess, execFileSync, spawn } from "node:child_process"
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { findProcess, freePort, launchAgain, launchApp, repoRoot, type RunningApp, screenshot, waitOnPage } from "./harness"
import { KEY, press, typeText } from "./input"
import { serverCall } from "./page-server"

const click = (app: RunningApp, selector: string) =>
  app.session.execute("const element = document.querySelector(args[0]); if (!element) throw new Error('missing ' + args[0]); element.click()", selector)

/** A real pointer click in the middle of the element (menus open on the pointer, not on click()). */
async function pointerClick(app: RunningApp, selector: string) {
  const point = await waitOnPage<{ x: number; y: number }>(
    app,
    `const box = document.querySelector(args[0])?.getBoundingClientRect()
    return box && box.width > 0 ? { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) } : null`,
    5_000,
    selector,
  )
  await app.session.command("POST", "/actions", {
    actions: [
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pointerMove", origin: "viewport", x: point.x, y: point.y },
          { type: "pointerDown", button: 0 },
          { type: "pause", duration: 50 },
          { type: "pointerUp", button: 0 },
        ],
      },
    ],
  })
  await app.session.command("DELETE", "/actions")
}

const SIDEBAR = "[data-component=sidebar-nav-desktop]"
const SECTIONS = `${SIDEBAR} [data-component=sortable-workspace]`

/** The X window ids of the application's process that runs with this home. */
function appWindows(home: string): string[] {
  const pid = findProcess("larkspan", `HOME=${home}`)
  expect(pid).toBeDefined()
  const args = ["search", "--sync", "--onlyvisible", "--pid", String(pid)]
  return execFileSync("xdotool", args, { timeout: 20_000 }).toString().trim().split("\n").filter(Boolean)
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms))

describe("the application frame", () => {
  const root = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-frame-")))
  const home = join(root, "home")
  const project = join(root, "garden")
  const segment = Buffer.from(project).toString("base64url")
  let windowManager: ChildProcess | undefined
  let app: RunningApp | undefined
  let port: number

  beforeAll(async () => {
    mkdirSync(home)
    mkdirSync(project)
    const git = (...args: string[]) => execFileSync("git", args, { cwd: project, stdio: "ignore" })
    git("init", "-q", "-b", "main")
    writeFileSync(join(project, "README.md"), "garden\n")
    git("add", ".")
    git("-c", "user.email=t@example.com", "-c", "user.name=t", "commit", "-q", "-m", "first")
    windowManager = spawn("openbox", [], { stdio: "ignore" })
    await new Promise((resolve) => setTimeout(resolve, 500))
    port = await freePort()
    app = await launchApp({ home, env: { FERNCAST_PORT: String(port) } })
  }, 60_000)

  afterAll(async () => {
    await app?.stop()
    if (windowManager?.pid) windowManager.kill("SIGTERM")
    rmSync(root, { recursive: true, force: true })
  })

  it("starts on the project that was open at the last run", async () => {
    let running = app!
    await waitOnPage(running, "return !!document.querySelector('[data-component=home]')", 30_000)
    await serverCall(running, "GET", "/project/current", project)
    const link = `[data-slot=home-project][data-directory="${project}"]`
    await waitOnPage(running, "return !!document.querySelector(args[0])", 20_000, link)
    await click(running, link)
    await waitOnPage(running, "return location.pathname === args[0]", 10_000, `/${segment}/session`)
    await waitOnPage(running, "return document.querySelector(args[0])?.textContent.includes('garden')", 10_000, SIDEBAR)

    // Let the open project reach the store file (writes are gathered for 250 ms), then start again.
    await new Promise((resolve) => setTimeout(resolve, 1_000))
    await running.stop()
    app = undefined
    running = app = await launchApp({ home, env: { FERNCAST_PORT: String(port) } })
    // The home page never shows: the shell holds the page until the project is open.
    await running.session.execute(
      `window.__sawHome = false
      new MutationObserver(() => { if (document.querySelector("[data-component=home]")) window.__sawHome = true })
        .observe(document.documentElement, { subtree: true, childList: true })`,
    )
    await waitOnPage(running, "return location.pathname.startsWith(args[0])", 30_000, `/${segment}`).catch(async (error) => {
      await screenshot(running, "app-frame-relaunch-failed")
      throw new Error(`still at ${await running.session.execute("return location.pathname + ' ' + document.body.innerText.slice(0, 300)")}`, { cause: error })
    })
    await waitOnPage(running, "return !!document.querySelector(args[0])", 10_000, SIDEBAR)
    expect(await running.session.execute<boolean>("return window.__sawHome")).toBe(false)
    await screenshot(running, "app-frame-start")
  }, 120_000)

  it("steps through the sidebar's sessions with Alt+Down and Alt+Up, and archives the one shown", async () => {
    const running = app!
    const created: string[] = []
    for (const title of ["Seeds", "Soil", "Water"]) {
      created.push((await serverCall<{ id: string }>(running, "POST", "/session", project, { title })).id)
    }
    const row = (id: string) => `${SIDEBAR} [data-session-id="${id}"]`
    await waitOnPage(running, "return args.every((selector) => document.querySelector(selector))", 15_000, ...created.map(row))
    // The sidebar's order (recent sessions by id), which the steps follow.
    const ids = await running.session.execute<string[]>(
      "return [...document.querySelectorAll(args[0])].map((row) => row.dataset.sessionId)",
      `${SIDEBAR} [data-session-id]`,
    )
    expect([...ids].sort()).toEqual([...created].sort())
    await click(running, `${row(ids[0]!)} a`)
    const at = async (id: string) => {
      try {
        await waitOnPage(running, "return location.pathname.endsWith('/session/' + args[0])", 10_000, id)
      } catch (error) {
        await screenshot(running, "app-frame-step-failed")
        throw new Error(`not at ${id} (${ids.join(", ")}): ${await running.session.execute("return location.pathname")}`, { cause: error })
      }
    }
    await at(ids[0]!)
    await press(running, KEY.down, KEY.alt)
    await at(ids[1]!)
    await press(running, KEY.down, KEY.alt)
    await at(ids[2]!)
    await press(running, KEY.down, KEY.alt)
    await at(ids[0]!)
    await press(running, KEY.up, KEY.alt)
    await at(ids[2]!)
    await press(running, KEY.up, KEY.alt)
    await at(ids[1]!)
    await screenshot(running, "app-frame-stepped")

    await click(running, `${row(ids[1]!)} [data-action=session-archive]`)
    await at(ids[2]!)
    await waitOnPage(running, "return !document.querySelector(args[0])", 10_000, row(ids[1]!))
    const archived = await serverCall<{ time: { archived?: number } }>(running, "GET", `/session/${ids[1]}`, project)
    expect(archived.time.archived).toBeGreaterThan(0)
  }, 60_000)

  it("draws only the sidebar rows near its view, and scrolls a row that was not drawn into view when its session opens", async () => {
    const running = app!
    const created: string[] = []
    for (let first = 0; first < 80; first += 20) {
      const batch = Array.from({ length: 20 }, (_, offset) =>
        serverCall<{ id: string }>(running, "POST", "/session", project, { title: `Bed ${first + offset}` }),
      )
      created.push(...(await Promise.all(batch)).map((session) => session.id))
    }
    const list = `${SIDEBAR} [data-slot=workspace-sessions]`
    try {
      // On the new-session page, the list scrolled to its top.
      await running.session.execute(`history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`, `/${segment}/session`)
      await running.session.execute(`document.querySelector(args[0] + " [data-slot=sidebar-scroll]").scrollTop = 0`, SIDEBAR)
      const shown = await waitOnPage<{ listed: number; drawn: number }>(
        running,
        `const list = document.querySelector(args[0])
        const listed = Number(list?.dataset.count ?? 0)
        return listed >= 50 && { listed, drawn: list.querySelectorAll("[data-session-id]").length }`,
        15_000,
        list,
      )
      expect(shown.drawn).toBeGreaterThan(0)
      expect(shown.drawn).toBeLessThan(shown.listed)

      // Alt+Up without a session in the route opens the list's last session, whose row is drawn
      // and scrolled into view.
      await press(running, KEY.up, KEY.alt)
      const last = await waitOnPage<string>(running, "return location.pathname.match(/\\/session\\/([^/]+)$/)?.[1]", 10_000)
      expect(created).toContain(last)
      const inView = await waitOnPage<boolean>(
        running,
        `const scroller = document.querySelector(args[0] + " [data-slot=sidebar-scroll]").getBoundingClientRect()
        const row = document.querySelector(args[0] + ' [data-session-id="' + args[1] + '"]')?.getBoundingClientRect()
        return !!row && row.top >= scroller.top - 1 && row.bottom <= scroller.bottom + 1`,
        10_000,
        SIDEBAR,
        last,
      ).catch(() => false)
      await screenshot(running, "app-frame-far-row")
      expect(inView).toBe(true)
      // The last row sits at the list's end: everything above it was scrolled past.
      expect(await running.session.execute<number>(`return document.querySelector(args[0] + " [data-slot=sidebar-scroll]").scrollTop`, SIDEBAR)).toBeGreaterThan(0)
    } finally {
      // The later cases start from the short list they knew.
      await Promise.all(created.map((id) => serverCall(running, "PATCH", `/session/${id}`, project, { time: { archived: Date.now() } })))
    }
  }, 90_000)

  it("creates, renames, resets and deletes a workspace from the sidebar", async () => {
    const running = app!
    await press(running, "p", KEY.control, KEY.shift)
    await waitOnPage(running, "return !!document.querySelector('[data-component=dialog-select-file] input, [role=dialog] input')", 10_000)
    await typeText(running, "Toggle workspaces")
    await new Promise((resolve) => setTimeout(resolve, 300))
    await press(running, KEY.enter)
    await waitOnPage(running, "return !!document.querySelector('[data-action=workspace-new]')", 10_000)

    await click(running, "[data-action=workspace-new]")
    const sections = `${SIDEBAR} [data-component=sortable-workspace]`
    await waitOnPage(running, "return document.querySelectorAll(args[0]).length === 2", 20_000, sections)
    const sandbox = await waitOnPage<string>(
      running,
      "const path = location.pathname.split('/')[1]; return path !== args[0] && path",
      10_000,
      segment,
    )
    const sandboxDirectory = Buffer.from(sandbox, "base64url").toString()
    const section = `${SIDEBAR} [data-component=sortable-workspace][data-directory="${sandboxDirectory}"]`
    // The new workspace sits right below the root and stops being busy once it is ready.
    await waitOnPage(
      running,
      "const all = [...document.querySelectorAll(args[0])]; return all[1]?.dataset.directory === args[1] && !all[1].hasAttribute('data-busy')",
      20_000,
      sections,
      sandboxDirectory,
    )
    await screenshot(running, "app-frame-workspace-created")

    const menuItem = async (action: string) => {
      await pointerClick(running, `${section} [data-action=workspace-menu]`)
      await waitOnPage(running, "return !!document.querySelector(args[0])", 5_000, `[data-action=${action}]`)
      await pointerClick(running, `[data-action=${action}]`)
    }

    await menuItem("workspace-rename")
    await waitOnPage(running, "return document.activeElement?.matches('[data-slot=inline-input]')", 5_000)
    await running.session.execute("document.activeElement.select()")
    await typeText(running, "Greenhouse")
    await press(running, KEY.enter)
    await waitOnPage(running, "return document.querySelector(args[0])?.textContent.includes('Greenhouse')", 5_000, section)

    writeFileSync(join(sandboxDirectory, "weeds.txt"), "pull me\n")
    await menuItem("workspace-reset")
    await waitOnPage(running, "return !document.querySelector('[data-action=workspace-reset-confirm]')?.disabled", 10_000)
    expect(await running.session.execute<string>("return document.querySelector('[data-slot=workspace-status]').textContent")).toBe(
      "Unmerged changes detected in this workspace.",
    )
    await screenshot(running, "app-frame-reset-dialog")
    await click(running, "[data-action=workspace-reset-confirm]")
    await waitOnPage(running, "return [...document.querySelectorAll('[data-slot=toast-title]')].some((t) => t.textContent === 'Workspace reset')", 30_000)

    await menuItem("workspace-delete")
    await waitOnPage(running, "return !document.querySelector('[data-action=workspace-delete-confirm]')?.disabled", 10_000)
    await click(running, "[data-action=workspace-delete-confirm]")
    await waitOnPage(running, "return document.querySelectorAll(args[0]).length === 1", 20_000, sections)
    await waitOnPage(running, "return location.pathname.split('/')[1] === args[0]", 10_000, segment)
    await screenshot(running, "app-frame-workspace-deleted")
  }, 120_000)

  it("reorders workspaces by dragging a section's header onto another", async () => {
    const running = app!
    const idle = "return ![...document.querySelectorAll(args[0])].some((s) => s.hasAttribute('data-busy'))"
    await waitOnPage(running, idle, 30_000, SECTIONS)
    // Whatever the cases before left, two new workspaces come last.
    const start = await running.session.execute<number>("return document.querySelectorAll(args[0]).length", SECTIONS)
    for (const count of [start + 1, start + 2]) {
      await click(running, "[data-action=workspace-new]")
      await waitOnPage(running, "return document.querySelectorAll(args[0]).length === args[1]", 30_000, SECTIONS, count)
      await waitOnPage(running, idle, 30_000, SECTIONS)
    }
    const order = () => running.session.execute<string[]>("return [...document.querySelectorAll(args[0])].map((s) => s.dataset.directory)", SECTIONS)
    const before = await order()
    expect(before[0]).toBe(project)
    const last = before.length - 1
    const header = (directory: string) =>
      running.session.execute<{ x: number; y: number }>(
        `const box = [...document.querySelectorAll(args[0])].find((s) => s.dataset.directory === args[1]).querySelector("[data-slot=workspace-item]").getBoundingClientRect()
        return { x: Math.round(box.left + 30), y: Math.round(box.top + box.height / 2) }`,
        SECTIONS,
        directory,
      )
    // A real pointer through the X server: press on the third header, move in steps onto the
    // first, release.
    const from = await header(before[last]!)
    const to = await header(before[0]!)
    const id = appWindows(home)[0]!
    const xdotool = (...args: string[]) => execFileSync("xdotool", args)
    xdotool("mousemove", "--window", id, String(from.x), String(from.y))
    xdotool("mousedown", "1")
    try {
      for (let step = 1; step <= 10; step++) {
        xdotool("mousemove", "--window", id, String(from.x), String(Math.round(from.y + ((to.y - 4 - from.y) * step) / 10)))
        await pause(40)
      }
      const overlay = await waitOnPage<string>(running, "return document.querySelector('[data-slot=workspace-drag-overlay]')?.textContent", 5_000)
      expect(overlay).toMatch(/^sandbox : /)
      await screenshot(running, "app-frame-workspace-drag")
    } finally {
      xdotool("mouseup", "1")
    }
    // The root stays on top; the dragged workspace now comes right after it.
    await waitOnPage(running, "return !document.querySelector('[data-slot=workspace-drag-overlay]')", 5_000)
    const moved = [before[0], before[last], ...before.slice(1, last)]
    expect(await order()).toEqual(moved)
    // The order is kept in the page record: a reload shows it again.
    await pause(600)
    await running.session.execute("window.__beforeReload = true; setTimeout(() => location.reload(), 50)")
    await waitOnPage(running, "return !window.__beforeReload && document.querySelectorAll(args[0]).length === args[1]", 30_000, SECTIONS, before.length)
    expect(await order()).toEqual(moved)
  }, 120_000)

  it("opens a project link from a second launch in the running window, asking first for an unlisted folder", async () => {
    const running = app!
    const openLink = async (directory: string) => {
      const second = await launchAgain(running, [`ferncast://open-project?directory=${encodeURIComponent(directory)}`])
      expect(second.code).toBe(0)
    }
    const shown = (directory: string) =>
      waitOnPage(running, "return location.pathname.split('/')[1] === args[0]", 15_000, Buffer.from(directory).toString("base64url"))
    const askedFor = () =>
      waitOnPage<string>(running, "return document.querySelector('[data-dialog=confirm-project-link] [data-slot=project-link-directory]')?.textContent", 15_000)
    const listed = (directory: string) =>
      running.session.execute<boolean>(
        "return [...document.querySelectorAll('[data-component=sidebar-nav-desktop] [data-directory], [data-project-directory]')].some((e) => (e.dataset.directory ?? e.dataset.projectDirectory) === args[0])",
        directory,
      )

    // An unlisted folder, refused: nothing opens.
    const declined = join(root, "orchard")
    mkdirSync(declined)
    const startPath = await running.session.execute<string>("return location.pathname")
    await openLink(declined)
    expect(await askedFor()).toBe(declined)
    await click(running, "[data-action=project-link-cancel]")
    await waitOnPage(running, "return !document.querySelector('[data-dialog=confirm-project-link]')", 5_000)
    await pause(500)
    expect(await running.session.execute<string>("return location.pathname")).toBe(startPath)

    // An unlisted folder, confirmed: it opens and is shown.
    const meadow = join(root, "meadow")
    mkdirSync(meadow)
    await openLink(meadow)
    expect(await askedFor()).toBe(meadow)
    await screenshot(running, "app-frame-project-link")
    await click(running, "[data-action=project-link-confirm]")
    await shown(meadow)
    expect(await listed(declined)).toBe(false)

    // A listed project opens without a question.
    await openLink(project)
    await shown(project)
    expect(await running.session.execute<boolean>("return !!document.querySelector('[data-dialog=confirm-project-link]')")).toBe(false)
  }, 120_000)

  it("titles the GTK folder chooser in Hindi when the interface is in Hindi", async () => {
    const running = app!
    // The desktop texts read the chosen language when the page starts.
    await running.session.execute(`localStorage.setItem("locale", "hi"); setTimeout(() => location.reload(), 50)`)
    await waitOnPage(running, "return document.documentElement.lang === 'hi' && !!document.querySelector(args[0])", 30_000, SIDEBAR)
    await pause(500)
    const before = new Set(appWindows(home))
    await press(running, "o", KEY.control)
    const title = "फ़ोल्डर चुनें"
    let chooser: string | undefined
    for (let i = 0; i < 100 && !chooser; i++) {
      chooser = appWindows(home).find((id) => !before.has(id))
      if (!chooser) await pause(100)
    }
    expect(chooser).toBeDefined()
    expect(execFileSync("xdotool", ["getwindowname", chooser!]).toString().trim()).toBe(title)
    // The chooser is a native window, outside the web view's screenshots: the whole screen is kept.
    await pause(500)
    mkdirSync(join(repoRoot, "test-results"), { recursive: true })
    execFileSync("ffmpeg", ["-loglevel", "error", "-y", "-f", "x11grab", "-i", process.env.DISPLAY!, "-frames:v", "1", join(repoRoot, "test-results", "app-frame-chooser-hindi.png")])
    // Cancelling opens nothing.
    const path = await running.session.execute<string>("return location.pathname")
    // Real key events (XTEST) to the focused chooser; GTK ignores events sent to a window.
    execFileSync("xdotool", ["windowfocus", "--sync", chooser!])
    execFileSync("xdotool", ["key", "Escape"])
    for (let i = 0; i < 50 && appWindows(home).includes(chooser!); i++) await pause(100)
    expect(appWindows(home)).not.toContain(chooser)
    expect(await running.session.execute<string>("return location.pathname")).toBe(path)
  }, 90_000)

  it("maximises and restores the window on a double click in the title bar", async () => {
    const running = app!
    const maximized = () => running.session.execute<boolean>("return await window.__PLATFORM__.window.getCurrent().isMaximized()")
    // Start from a restored window, whatever the cases before left it in.
    if (await maximized()) {
      await running.session.execute("return await window.__PLATFORM__.window.getCurrent().toggleMaximize()")
      await waitOnPage(running, "return !(await window.__PLATFORM__.window.getCurrent().isMaximized())", 5_000)
      await new Promise((resolve) => setTimeout(resolve, 500))
    }
    const before = await maximized()
    // This application's own window (other test files may have windows on the same display).
    const id = appWindows(home)[0]!
    const doubleClick = async () => {
      // The strip's blank middle, 20 px below the top of the page.
      const point = await running.session.execute<{ x: number; y: number }>(
        `const bar = document.querySelector("[data-component=titlebar] [data-slot=titlebar-center]").getBoundingClientRect()
        return { x: Math.round(bar.left + bar.width / 2), y: Math.round(bar.top + bar.height / 2) }`,
      )
      execFileSync("xdotool", ["mousemove", "--window", id, String(point.x), String(point.y)])
      execFileSync("xdotool", ["click", "--repeat", "2", "--delay", "80", "1"])
      await new Promise((resolve) => setTimeout(resolve, 800))
    }
    await doubleClick()
    expect(await maximized()).toBe(!before)
    await screenshot(running, "app-frame-double-click")
    await doubleClick()
    expect(await maximized()).toBe(before)
  }, 60_000)
})
