// The sidebar of a large setup in the real application: 50 open projects, one of them with five
// expanded workspaces holding 2,000 root sessions, all loaded (as after "Load more"). Measured: a
// route change from another project to the frame with the big project's rows painted, and
// scrolling its list from end to end (one step a frame). Also checked: the oldest session's row is
// brought into view when that session is opened. Run:
//   LARKSPAN_BIN_DIR=build/bin xvfb-run -a npx vitest run -c bench/sidebar/vitest.config.ts
import { execFileSync } from "node:child_process"
import { existsSync, mkdirSync, mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { loadavg, tmpdir } from "node:os"
import { join } from "node:path"
import { it } from "vitest"
import { appDataDir, freePort, larkspanBinary, launchApp, type RunningApp, screenshot, waitOnPage } from "../../tests/e2e/harness"

const PROJECTS = 50
const WORKSPACES = 5
const SESSIONS = 2_000
const SWITCHES = Number(process.env.LARKSPAN_SIDEBAR_SWITCHES ?? 10)
const SIDEBAR = "[data-component=sidebar-nav-desktop]"
const ROWS = `${SIDEBAR} [data-session-id]`
// The rows a list holds, drawn or not: each list says how many it has (a build whose lists draw
// every row says nothing, and its drawn rows are counted instead).
const LISTED = `const listed = () => {
  const lists = [...document.querySelectorAll("${SIDEBAR} [data-slot=workspace-sessions][data-count]")]
  return lists.length > 0 ? lists.reduce((sum, list) => sum + Number(list.dataset.count), 0) : document.querySelectorAll("${ROWS}").length
}`

const quantile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!
}
const segment = (directory: string) => Buffer.from(directory).toString("base64url")

/** Calls the agent server directly over loopback with the application's credentials. */
function serverClient(url: string, password: string) {
  const authorization = `Basic ${Buffer.from(`ferncast:${password}`).toString("base64")}`
  return async <T>(method: string, path: string, directory: string, body?: unknown): Promise<T> => {
    const response = await fetch(url + path, {
      method,
      headers: { authorization, "content-type": "application/json", "x-ferncast-directory": directory },
      body: body === undefined ? undefined : JSON.stringify(body),
    })
    if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`)
    return (await response.json()) as T
  }
}

async function press(app: RunningApp, key: string, ...modifiers: string[]) {
  const actions = [
    ...modifiers.map((value) => ({ type: "keyDown", value })),
    { type: "keyDown", value: key },
    { type: "keyUp", value: key },
    ...[...modifiers].reverse().map((value) => ({ type: "keyUp", value })),
  ]
  await app.session.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] })
  await app.session.command("DELETE", "/actions")
}

const go = (app: RunningApp, path: string) =>
  app.session.execute(`history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`, path)

it("route change to painted rows and scrolling, 2,000 sessions in five workspaces among 50 projects", async () => {
  if (!existsSync(larkspanBinary)) return console.log(`the application is not built (${larkspanBinary}); skipped`)
  const root = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-bench-sidebar-")))
  const home = join(root, "home")
  const projects = Array.from({ length: PROJECTS }, (_, index) => join(root, `project-${String(index).padStart(2, "0")}`))
  const main = projects[0]!
  const other = projects[1]!
  for (const directory of projects) mkdirSync(directory, { recursive: true })
  const git = (...args: string[]) => execFileSync("git", args, { cwd: main, stdio: "ignore" })
  git("init", "-q", "-b", "main")
  writeFileSync(join(main, "README.md"), "main\n")
  git("add", ".")
  git("-c", "user.email=b@example.com", "-c", "user.name=b", "commit", "-q", "-m", "first")
  // The 50 projects are open in the sidebar from the start (the record the page keeps them in).
  mkdirSync(appDataDir(home), { recursive: true })
  const server = { list: [], currentSidecarUrl: "", projects: { local: projects.map((worktree) => ({ worktree, expanded: true })) }, lastProject: {} }
  writeFileSync(join(appDataDir(home), "larkspan.global.dat"), JSON.stringify({ server: JSON.stringify(server) }))

  const app = await launchApp({ home, env: { FERNCAST_PORT: String(await freePort()), LARKSPAN_STANDIN_VCS_POLL_MS: "0" } })
  try {
    const { url, password } = await waitOnPage<{ url: string; password: string }>(
      app,
      `const main = document.querySelector("[data-component=app]")
      if (main?.dataset.connection !== "open") return null
      return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
      60_000,
    )
    await app.session.command("POST", "/window/rect", { width: 1440, height: 900 })
    const call = serverClient(url, password)
    for (const directory of projects) await call("GET", "/project/current", directory)
    const sandboxes: string[] = []
    for (let index = 1; index < WORKSPACES; index++) sandboxes.push((await call<{ directory: string }>("POST", "/experimental/worktree", main, {})).directory)
    const workspaces = [main, ...sandboxes]
    const perWorkspace = SESSIONS / WORKSPACES
    for (const directory of workspaces) {
      for (let first = 0; first < perWorkspace; first += 25) {
        await Promise.all(
          Array.from({ length: Math.min(25, perWorkspace - first) }, (_, offset) =>
            call("POST", "/session", directory, { title: `Session ${first + offset} of ${directory.split("/").at(-1)}` }),
          ),
        )
      }
    }
    await call("POST", "/session", other, { title: "Elsewhere" })

    // The big project, with its workspaces shown (the palette's "Toggle workspaces") and expanded.
    await go(app, `/${segment(main)}/session`)
    await waitOnPage(app, "return !!document.querySelector(args[0])", 30_000, SIDEBAR).catch(async (error) => {
      await screenshot(app, "bench-sidebar-failed")
      throw new Error(`no sidebar at ${await app.session.execute("return location.pathname + ' ' + document.body.innerText.slice(0, 300)")}`, { cause: error })
    })
    await press(app, "p", "\uE009", "\uE008")
    await waitOnPage(app, "return !!document.querySelector('[data-component=dialog-select-file] input, [role=dialog] input')", 10_000)
    for (const value of "Toggle workspaces") await press(app, value)
    await new Promise((resolve) => setTimeout(resolve, 300))
    await press(app, "\uE007")
    const sections = `${SIDEBAR} [data-component=sortable-workspace]`
    await waitOnPage(app, "return document.querySelectorAll(args[0]).length === args[1]", 30_000, sections, WORKSPACES)
    await app.session.execute(
      `for (const toggle of document.querySelectorAll(args[0] + " [data-action=workspace-toggle]"))
        if (toggle.getAttribute("aria-expanded") !== "true") toggle.click()`,
      sections,
    )
    // "Load more" until every session is listed; each press adds five rows to its workspace.
    const loadStart = performance.now()
    for (;;) {
      const rows = await app.session.execute<number>(
        `${LISTED}
        const frame = () => new Promise((resolve) => requestAnimationFrame(resolve))
        const count = listed
        const start = performance.now()
        while (performance.now() - start < 20000) {
          const buttons = [...document.querySelectorAll(args[1] + " [data-action=load-more]")]
          if (buttons.length === 0 && count() >= args[2]) break
          const before = count()
          for (const button of buttons) button.click()
          const waited = performance.now()
          while (count() === before && performance.now() - waited < 2000) await frame()
        }
        return count()`,
        ROWS,
        SIDEBAR,
        SESSIONS,
      )
      if (rows >= SESSIONS) break
      if (performance.now() - loadStart > 300_000) throw new Error(`only ${rows} rows after five minutes of "Load more"`)
    }

    // Route changes: from the other project to the big one, measured to the frame after all of
    // its rows are on the page.
    // What the big project shows when it comes back (its stores stay loaded): the rows to wait for.
    await go(app, `/${segment(other)}/session`)
    await waitOnPage(app, "return document.querySelectorAll(args[0]).length < 10", 20_000, ROWS)
    await go(app, `/${segment(main)}/session`)
    await new Promise((resolve) => setTimeout(resolve, 3_000))
    const shownRows = await app.session.execute<number>(`${LISTED}\nreturn listed()`)
    const drawnRows = await app.session.execute<number>("return document.querySelectorAll(args[0]).length", ROWS)
    const times: number[] = []
    for (let run = 0; run < SWITCHES; run++) {
      await go(app, `/${segment(other)}/session`)
      await waitOnPage(app, "return document.querySelectorAll(args[0]).length < 10", 20_000, ROWS)
      times.push(
        await app.session.execute<number>(
          `${LISTED}
          const [path, rows, expected] = args
          const frame = () => new Promise((resolve) => requestAnimationFrame(resolve))
          await frame()
          const start = performance.now()
          history.pushState(null, "", path)
          window.dispatchEvent(new PopStateEvent("popstate"))
          while (listed() < expected || !document.querySelector(rows)) {
            if (performance.now() - start > 20000) throw new Error("the rows did not show within 20 s")
            await frame()
          }
          await frame()
          return performance.now() - start`,
          `/${segment(main)}/session`,
          ROWS,
          shownRows,
        ),
      )
    }

    // Scrolling the whole list down and up again, 120 px a frame; frame intervals measured (in
    // runs of at most 60 frames: each driver script must end within 30 s, also on a loaded machine).
    await app.session.execute(`document.querySelector(args[0] + " [data-slot=sidebar-scroll]").scrollTop = 0`, SIDEBAR)
    const frames: number[] = []
    for (const direction of [1, -1]) {
      for (;;) {
        const run = await app.session.execute<{ intervals: number[]; done: boolean }>(
          `const [sidebar, direction] = args
          const scroller = document.querySelector(sidebar + " [data-slot=sidebar-scroll]")
          const frame = () => new Promise((resolve) => requestAnimationFrame(resolve))
          await frame()
          const intervals = []
          let last = performance.now()
          for (let count = 0; count < 60; count++) {
            const before = scroller.scrollTop
            scroller.scrollTop = before + direction * 120
            await frame()
            const now = performance.now()
            intervals.push(now - last)
            last = now
            if (scroller.scrollTop === before) return { intervals, done: true }
          }
          return { intervals, done: false }`,
          SIDEBAR,
          direction,
        )
        frames.push(...run.intervals)
        if (run.done) break
      }
    }

    // The oldest session of the last workspace, opened by its address: its row comes into view.
    // Its id is read at the list's end, where its row is drawn.
    const oldest = await app.session.execute<{ id: string; directory: string }>(
      `const scroller = document.querySelector(args[1] + " [data-slot=sidebar-scroll]")
      scroller.scrollTop = scroller.scrollHeight
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))
      const section = [...document.querySelectorAll(args[0])].at(-1)
      const rows = section.querySelectorAll("[data-session-id]")
      return { id: rows[rows.length - 1].dataset.sessionId, directory: section.dataset.directory }`,
      sections,
      SIDEBAR,
    )
    await app.session.execute(`document.querySelector(args[0] + " [data-slot=sidebar-scroll]").scrollTop = 0`, SIDEBAR)
    await go(app, `/${segment(oldest.directory)}/session/${oldest.id}`)
    const reachable = await waitOnPage<boolean>(
      app,
      `const scroller = document.querySelector(args[0] + " [data-slot=sidebar-scroll]").getBoundingClientRect()
      const row = [...document.querySelectorAll(args[1])].find((item) => item.dataset.sessionId === args[2])?.getBoundingClientRect()
      return !!row && row.top >= scroller.top - 1 && row.bottom <= scroller.bottom + 1`,
      10_000,
      SIDEBAR,
      ROWS,
      oldest.id,
    ).catch(async () => {
      // Where the row ended up, for the report.
      const place = await app.session.execute(
        `const scroller = document.querySelector(args[0] + " [data-slot=sidebar-scroll]")
        const row = [...document.querySelectorAll(args[1])].find((item) => item.dataset.sessionId === args[2])
        const view = scroller.getBoundingClientRect()
        return { rowTop: row ? row.getBoundingClientRect().top - view.top : null, viewHeight: scroller.clientHeight, scrollTop: scroller.scrollTop }`,
        SIDEBAR,
        ROWS,
        oldest.id,
      )
      console.log(`the oldest row is not in view: ${JSON.stringify(place)}`)
      await screenshot(app, "bench-sidebar-oldest")
      return false
    })

    // The open projects as the page keeps them (the file the record was seeded in).
    const stored = JSON.parse(readFileSync(join(appDataDir(home), "larkspan.global.dat"), "utf8")) as { server?: string }
    const open = (JSON.parse(stored.server ?? "{}") as { projects?: { local?: unknown[] } }).projects?.local?.length ?? 0
    const load = loadavg()[0]!.toFixed(1)
    console.log(
      `sidebar, ${PROJECTS} projects, ${SESSIONS} sessions in ${WORKSPACES} expanded workspaces (${shownRows} rows listed on coming back, ${drawnRows} drawn), ${times.length} route changes: ` +
        `median ${quantile(times, 0.5).toFixed(1)} ms, p95 ${quantile(times, 0.95).toFixed(1)} ms, longest ${Math.max(...times).toFixed(1)} ms ` +
        `(target: first paint <= 250 ms); scrolling, ${frames.length} frames: p95 ${quantile(frames, 0.95).toFixed(1)} ms, ` +
        `longest ${Math.max(...frames).toFixed(1)} ms (target: p95 <= 16 ms, none over 50 ms); ` +
        `oldest row brought into view: ${reachable ? "yes" : "no"}; ${open} projects open; load average ${load}`,
    )
  } finally {
    await app.stop()
    rmSync(root, { recursive: true, force: true })
  }
})
