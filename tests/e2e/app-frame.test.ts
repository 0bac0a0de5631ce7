// The application's frame in the real window, under a window manager: it starts on the project
// remembered from the last run, steps through sessions with Alt+Down, archives one, runs a
// workspace's whole life from the sidebar (create, rename, reset, delete), and a double click on
// the title bar strip maximises and restores the window.

import { type ChildProcess, execFileSync, spawn } from "node:child_process"
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { findProcess, freePort, launchApp, type RunningApp, screenshot, waitOnPage } from "./harness"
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

  it("maximises and restores the window on a double click in the title bar", async () => {
    const running = app!
    const maximized = () => running.session.execute<boolean>("return await window.__PLATFORM__.window.getCurrent().isMaximized()")
    const before = await maximized()
    // This application's own window (other test files may have windows on the same display).
    const pid = findProcess("larkspan", `HOME=${home}`)
    expect(pid).toBeDefined()
    const id = execFileSync("xdotool", ["search", "--sync", "--onlyvisible", "--pid", String(pid)]).toString().trim().split("\n")[0]!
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
