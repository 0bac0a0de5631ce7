// The start shared by the review's end-to-end tests and its benchmark: the application at
// 1440 x 900 with the project sidebar closed (the review takes its room, as a person reviewing
// would give it), a fresh git project the page's sync watches, and sessions whose scripted turn
// changes files.

import { execFileSync } from "node:child_process"
import { mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { type LaunchOptions, launchApp, type RunningApp, waitOnPage } from "../harness"
import { type PageServer, pageRequest, startPrompt } from "../page-server"

export interface ReviewApp {
  app: RunningApp
  server: PageServer
  /** Stops the application and removes the project. */
  stop(): Promise<void>
}

/** Launches the application over a new project whose folder name starts with `prefix`. */
export async function launchReviewApp(prefix: string, options: LaunchOptions = {}): Promise<ReviewApp> {
  const directory = realpathSync(mkdtempSync(join(tmpdir(), prefix)))
  const removeProject = () => rmSync(directory, { recursive: true, force: true })
  let app: RunningApp | undefined
  try {
    app = await launchApp(options)
    await app.session.command("POST", "/window/rect", { width: 1440, height: 900 })
    const expanded = `return document.querySelector('[data-action=sidebar-toggle]')?.getAttribute('aria-expanded') ?? null`
    if ((await waitOnPage<string>(app, expanded)) === "true")
      await app.session.execute(`document.querySelector('[data-action=sidebar-toggle]').click()`)
    const connection = await waitOnPage<{ url: string; password: string }>(
      app,
      `const main = document.querySelector('[data-component=app]')
      if (main?.dataset.connection !== "open") return null
      return { url: main.dataset.server, password: window.__FERNCAST__.serverPassword }`,
      60_000,
    )
    execFileSync("git", ["init", "-q"], { cwd: directory })
    writeFileSync(join(directory, "README.md"), "# Review fixture\n")
    await app.session.execute("window.__LARKSPAN_SYNC__.watch(args[0])", directory)
    await waitOnPage(app, `return window.__LARKSPAN_SYNC__.directory(args[0]).status === "complete"`, 20_000, directory)
    const running = app
    return {
      app: running,
      server: { ...connection, directory },
      async stop() {
        await running.stop()
        removeProject()
      },
    }
  } catch (error) {
    await app?.stop()
    removeProject()
    throw error
  }
}

/**
 * Opens a new session titled `title` on the session page, sends `prompt` (a stand-in script such
 * as "quick changes 12") and waits until the turn has ended; answers the session's id.
 */
export async function sessionWithChanges(review: ReviewApp, title: string, prompt: string, timeoutMs = 60_000): Promise<string> {
  const { app, server } = review
  const id = (await pageRequest<{ id: string }>(app, server, "POST", "/session", { title })).id
  const path = `/${Buffer.from(server.directory).toString("base64url")}/session/${id}`
  await app.session.execute(`history.pushState(null, "", args[0]); window.dispatchEvent(new PopStateEvent("popstate"))`, path)
  await startPrompt(app, server, id, prompt)
  await waitOnPage(
    app,
    `const store = window.__LARKSPAN_SYNC__.directory(args[0])
     return store.message[args[1]]?.length >= 2 && (store.session_status[args[1]]?.type ?? "idle") === "idle"`,
    timeoutMs,
    server.directory,
    id,
  )
  return id
}
