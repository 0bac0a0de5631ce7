// Starts the real `larkspan` binary under WebKitWebDriver, in a private home, and drives its page.

import { type ChildProcess, spawn } from "node:child_process"
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs"
import { createServer } from "node:net"
import { tmpdir } from "node:os"
import { dirname, join, resolve } from "node:path"
import { createSession, type WebDriverSession } from "./webdriver"

export const repoRoot = resolve(import.meta.dirname, "../..")
export const binDir = process.env.LARKSPAN_BIN_DIR ?? join(repoRoot, "build/bin")
export const larkspanBinary = join(binDir, "larkspan")

export function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const server = createServer()
    server.listen(0, "127.0.0.1", () => {
      const address = server.address()
      server.close(() => (typeof address === "object" && address ? resolvePort(address.port) : reject(new Error("no port"))))
    })
  })
}

async function waitForDriver(base: string, child: ChildProcess): Promise<void> {
  const deadline = Date.now() + 10_000
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${child.exitCode}`)
    try {
      const response = await fetch(`${base}/status`)
      if (response.ok) return
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 50))
  }
  throw new Error("WebKitWebDriver did not start within 10 s")
}

export interface RunningApp {
  session: WebDriverSession
  home: string
  /** The environment the application runs with (its private HOME and XDG folders). */
  env: Record<string, string>
  /** Everything the application printed on stdout and stderr so far. */
  output(): string
  invoke<T>(command: string, args?: Record<string, unknown>): Promise<T>
  stop(): Promise<void>
}

export interface LaunchOptions {
  args?: string[]
  env?: Record<string, string>
  /** Reuse a home folder (to test what survives a restart). */
  home?: string
  /** The folder the application starts in (the test runner's by default). */
  cwd?: string
}

export async function launchApp(options: LaunchOptions = {}): Promise<RunningApp> {
  if (!existsSync(larkspanBinary)) throw new Error(`the application is not built: ${larkspanBinary}`)
  if (!process.env.DISPLAY) throw new Error("no DISPLAY: run the end-to-end tests under xvfb-run")
  const home = options.home ?? mkdtempSync(join(tmpdir(), "larkspan-e2e-"))
  const port = await freePort()
  const base = `http://127.0.0.1:${port}`
  let output = ""
  const env = appEnvironment(home, options.env)
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { env, cwd: options.cwd, stdio: ["ignore", "pipe", "pipe"] })
  driver.stdout?.on("data", (chunk) => (output += chunk))
  driver.stderr?.on("data", (chunk) => (output += chunk))
  const { mkdirSync } = await import("node:fs")
  mkdirSync(join(home, "run"), { recursive: true, mode: 0o700 })
  try {
    await waitForDriver(base, driver)
    const session = await createSession(base, larkspanBinary, options.args ?? [])
    await waitForPage(session)
    return {
      session,
      home,
      env,
      output: () => output,
      invoke: <T>(command: string, args: Record<string, unknown> = {}) =>
        session.execute<T>("return await window.__PLATFORM__.core.invoke(args[0], args[1])", command, args),
      async stop() {
        const application = driver.pid === undefined ? [] : childProcesses(driver.pid)
        await Promise.race([session.close(), new Promise((r) => setTimeout(r, 2_000))])
        for (const pid of application) killQuietly(pid, "SIGTERM")
        const ended = new Promise((r) => (driver.exitCode !== null ? r(null) : driver.once("exit", r)))
        driver.kill("SIGTERM")
        await Promise.race([ended, new Promise((r) => setTimeout(r, 5_000))])
        await waitUntilGone(application, 5_000)
        for (const pid of application) killQuietly(pid, "SIGKILL")
        // A launch with the same home while this one still holds the single-instance claim
        // would hand its arguments over and leave the driver waiting for a window.
        await waitUntilGone(application, 5_000)
        // The web view's processes may still be writing their caches for a moment; a leftover
        // temporary folder is not a test failure.
        if (!options.home) {
          try {
            rmSync(home, { recursive: true, force: true, maxRetries: 30, retryDelay: 100 })
          } catch (error) {
            console.warn(`could not remove ${home}: ${error}`)
          }
        }
      },
    }
  } catch (error) {
    driver.kill("SIGKILL")
    throw new Error(`${error instanceof Error ? error.message : error}\n--- output ---\n${output}`)
  }
}

function appEnvironment(home: string, extra: Record<string, string> = {}): Record<string, string> {
  const inherited = Object.fromEntries(
    Object.entries(process.env).filter((entry): entry is [string, string] => entry[1] !== undefined),
  )
  return {
    ...inherited,
    HOME: home,
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_DATA_HOME: join(home, ".local/share"),
    XDG_STATE_HOME: join(home, ".local/state"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_RUNTIME_DIR: join(home, "run"),
    // One shader cache for every launch, outside the private home: a warm cache keeps start-up
    // quick, and a web process still writing it cannot keep the home from being removed.
    MESA_SHADER_CACHE_DIR: join(tmpdir(), "larkspan-e2e-mesa-cache"),
    LARKSPAN_ALLOW_AUTOMATION: "1",
    ...extra,
  }
}

export interface FinishedLaunch {
  code: number | null
  output: string
}

/** Runs the binary once more, directly, with a running application's environment (a second launch). */
export function launchAgain(app: RunningApp, args: string[], timeoutMs = 15_000): Promise<FinishedLaunch> {
  return new Promise((resolveLaunch, reject) => {
    let output = ""
    const child = spawn(larkspanBinary, args, { env: app.env, stdio: ["ignore", "pipe", "pipe"] })
    child.stdout?.on("data", (chunk) => (output += chunk))
    child.stderr?.on("data", (chunk) => (output += chunk))
    const timer = setTimeout(() => {
      child.kill("SIGKILL")
      reject(new Error(`the second launch did not end within ${timeoutMs} ms\n${output}`))
    }, timeoutMs)
    child.on("close", (code) => {
      clearTimeout(timer)
      resolveLaunch({ code, output })
    })
  })
}

/** The processes whose parent is `parent`. */
export function childProcesses(parent: number): number[] {
  const children: number[] = []
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8")
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ")
      if (Number(fields[1]) === parent) children.push(Number(entry))
    } catch {
      // gone meanwhile
    }
  }
  return children
}

async function waitUntilGone(pids: number[], timeoutMs: number): Promise<void> {
  const deadline = Date.now() + timeoutMs
  while (pids.some(isAlive) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50))
}

function killQuietly(pid: number, signal: NodeJS.Signals) {
  try {
    process.kill(pid, signal)
  } catch {
    // already gone
  }
}

async function waitForPage(session: WebDriverSession): Promise<void> {
  const deadline = Date.now() + 15_000
  while (Date.now() < deadline) {
    const ready = await session.execute<boolean>("return document.readyState === 'complete' && !!window.__PLATFORM__")
    if (ready) return
    await new Promise((r) => setTimeout(r, 50))
  }
  throw new Error("the page did not load within 15 s")
}

/** Presses a key with Ctrl held, as real key events through the driver's input actions. */
export async function pressWithControl(session: WebDriverSession, key: string): Promise<void> {
  const control = "\uE009"
  await session.command("POST", "/actions", {
    actions: [
      {
        type: "key",
        id: "keyboard",
        actions: [
          { type: "keyDown", value: control },
          { type: "keyDown", value: key },
          { type: "keyUp", value: key },
          { type: "keyUp", value: control },
        ],
      },
    ],
  })
  await session.command("DELETE", "/actions")
}

/** Polls a page expression until it answers something truthy, and answers that. */
export async function waitOnPage<T>(app: RunningApp, script: string, timeoutMs = 20_000, ...args: unknown[]): Promise<T> {
  const deadline = Date.now() + timeoutMs
  let last: T | undefined
  while (Date.now() < deadline) {
    last = await app.session.execute<T>(script, ...args)
    if (last) return last
    await new Promise((r) => setTimeout(r, 100))
  }
  throw new Error(`timed out waiting for: ${script}\nlast answer: ${JSON.stringify(last)}\n${app.output()}`)
}

/** The pid of a process whose program name ends with `name` and whose environment contains `marker`. */
export function findProcess(name: string, marker: string): number | undefined {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue
    try {
      const cmdline = readFileSync(`/proc/${entry}/cmdline`, "utf8")
      const environ = readFileSync(`/proc/${entry}/environ`, "utf8")
      if (cmdline.split("\0")[0]!.endsWith(name) && environ.includes(marker)) return Number(entry)
    } catch {
      // gone meanwhile
    }
  }
  return undefined
}

/** Whether the process runs (a zombie does not). */
export function isAlive(pid: number): boolean {
  try {
    return !/\) Z /.test(readFileSync(`/proc/${pid}/stat`, "utf8"))
  } catch {
    return false
  }
}

/** The application's local data folder, which the shell gives the agent server as its state folder. */
export function appDataDir(home: string): string {
  return join(home, ".local/share/app.larkspan.desktop")
}

/** Saves what the window shows (WebDriver's Take Screenshot) as `test-results/<name>.png`; returns the path. */
export async function screenshot(app: RunningApp, name: string): Promise<string> {
  // WebKitGTK sometimes never completes a snapshot (seen while a page was still starting): a
  // screenshot is a record for a person to look at, so a stuck one is reported and skipped
  // rather than left to hang the test.
  const taken = app.session.command<string>("GET", "/screenshot")
  const base64 = await Promise.race([taken, new Promise<undefined>((resolve) => setTimeout(resolve, 15_000))])
  if (base64 === undefined) {
    taken.catch(() => undefined)
    console.warn(`screenshot ${name}: the web view did not answer within 15 s; none kept`)
    return ""
  }
  const path = join(repoRoot, "test-results", `${name}.png`)
  mkdirSync(dirname(path), { recursive: true })
  writeFileSync(path, Buffer.from(base64, "base64"))
  return path
}

/**
 * What the page's code loading looks like: the application's script and style links in the head,
 * whether each module a preload link names imports within 3 s when asked anew, and how long a
 * plain fetch of one of its files takes. For a test that waited in vain on a view whose code loads
 * on first use, to tell a module load that never completes from a page that never asked.
 */
export function codeLoadState(app: RunningApp): Promise<unknown> {
  return app.session.execute(
    `const name = (href) => href.split("/").at(-1)
    const links = [...document.head.querySelectorAll("link[href*='/assets/']")].map((link) => link.rel + " " + name(link.href) + (link.rel === "stylesheet" ? (link.sheet ? " sheet" : " no-sheet") : ""))
    const loaded = performance.getEntriesByType("resource").filter((entry) => entry.name.includes("/assets/")).map((entry) => name(entry.name) + "@" + Math.round(entry.responseEnd))
    const within = (promise, ms) => Promise.race([promise, new Promise((resolve) => setTimeout(() => resolve("pending after " + ms + " ms"), ms))])
    const imported = {}
    for (const link of document.head.querySelectorAll("link[rel=modulepreload]"))
      imported[name(link.href)] = await within(import(link.href).then(() => "resolved", (error) => "failed: " + error), 3000)
    const sheet = document.head.querySelector("link[rel=stylesheet][href*='/assets/']")?.href
    const fetchStart = performance.now()
    const fetched = sheet ? await within(fetch(sheet, { cache: "no-store" }).then((response) => response.text()).then(() => Math.round(performance.now() - fetchStart) + " ms"), 20000) : "no sheet"
    return { path: location.pathname, now: Math.round(performance.now()), links, loaded, imported, fetched }`,
  )
}
