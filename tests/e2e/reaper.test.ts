// The job reaper: a started agent server, and what its process group started, never outlive the
// application, however and whenever the application dies. The application is started directly
// (no WebDriver: nothing here needs the page) and killed with SIGKILL at chosen moments.

import { type ChildProcess, spawn } from "node:child_process"
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterEach, describe, expect, it } from "vitest"
import { childProcesses, findProcess, isAlive, larkspanBinary } from "./harness"

interface BareLaunch {
  app: ChildProcess
  home: string
  output(): string
}

const launches: BareLaunch[] = []

function launchBare(env: Record<string, string>): BareLaunch {
  const home = mkdtempSync(join(tmpdir(), "larkspan-reaper-"))
  const app = spawn(larkspanBinary, [], {
    env: {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: join(home, "data"),
      XDG_CONFIG_HOME: join(home, "config"),
      XDG_STATE_HOME: join(home, "state"),
      XDG_CACHE_HOME: join(home, "cache"),
      XDG_RUNTIME_DIR: home,
      ...env,
    },
    stdio: ["ignore", "pipe", "pipe"],
  })
  let output = ""
  app.stdout?.on("data", (chunk) => (output += chunk))
  app.stderr?.on("data", (chunk) => (output += chunk))
  const launch = { app, home, output: () => output }
  launches.push(launch)
  return launch
}

afterEach(() => {
  for (const { app, home } of launches.splice(0)) {
    app.kill("SIGKILL")
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 })
  }
})

async function waitFor<T>(what: string, probe: () => T | undefined, limit: number): Promise<T> {
  const deadline = Date.now() + limit
  for (;;) {
    const value = probe()
    if (value !== undefined) return value
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`)
    await new Promise((r) => setTimeout(r, 25))
  }
}

const ended = (pid: number) => (isAlive(pid) ? undefined : true)

function killed(app: ChildProcess): Promise<void> {
  return new Promise((resolve) => {
    if (app.exitCode !== null || app.signalCode !== null) return resolve()
    app.once("exit", () => resolve())
    app.kill("SIGKILL")
  })
}

/** The agent server the launch started (not a short-lived `larkspan-cli debug config`). */
function serverOf(launch: BareLaunch): number | undefined {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue
    try {
      const args = readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0")
      if (!args[0]!.endsWith("/larkspan-cli") || !args.includes("serve")) continue
      if (readFileSync(`/proc/${entry}/environ`, "utf8").includes(launch.home) && isAlive(Number(entry))) return Number(entry)
    } catch {
      // gone meanwhile
    }
  }
  return undefined
}

/** The reaper the application started: a child of it running `larkspan-reaper`. */
function reaperOf(app: ChildProcess): number | undefined {
  return childProcesses(app.pid!).find((pid) => {
    try {
      return readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0")[0]!.endsWith("/larkspan-reaper")
    } catch {
      return false
    }
  })
}

describe("the job reaper", () => {
  it("is a program of its own that loads neither the toolkit nor the web engine", async () => {
    const launch = launchBare({ LARKSPAN_STANDIN_HEALTH_FAIL_SECONDS: "20" })
    const reaper = await waitFor("the reaper", () => reaperOf(launch.app), 10_000)
    const maps = readFileSync(`/proc/${reaper}/maps`, "utf8")
    expect(maps).not.toMatch(/libgtk|libwebkit|libjavascriptcore|libglib/)
    // A session of its own: signals for the application's terminal do not reach it.
    const stat = readFileSync(`/proc/${reaper}/stat`, "utf8")
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ")
    expect(Number(fields[3])).toBe(reaper)
  })

  const moments: { moment: string; env: Record<string, string>; ready: (launch: BareLaunch) => unknown }[] = [
    {
      moment: "during the server's start-up",
      env: { LARKSPAN_STANDIN_HEALTH_FAIL_SECONDS: "20" },
      ready: serverOf,
    },
    {
      moment: "after the server is up",
      env: {},
      ready: (launch: BareLaunch) => (launch.output().includes("CLI health check OK") ? true : undefined),
    },
  ]
  it.each(moments)("ends the server and its process group when the application is killed $moment", async ({ env, ready }) => {
    const launch = launchBare({ ...env, LARKSPAN_STANDIN_GROUP_HELPER: "1" })
    await waitFor("the moment", () => ready(launch), 15_000)
    const server = await waitFor("the server", () => serverOf(launch), 5_000)
    const helper = await waitFor("the server's helper", () => findProcess("sleep", launch.home), 5_000)
    const reaper = reaperOf(launch.app)
    expect(reaper).toBeDefined()
    expect(launch.output()).toContain(`Assigned process ${server} to job object for automatic cleanup`)

    await killed(launch.app)
    await waitFor("the server to end", () => ended(server), 3_000)
    await waitFor("the helper in the server's group to end", () => ended(helper), 3_000)
    await waitFor("the reaper to exit after its work", () => ended(reaper!), 3_000)
  })

  // The moment between the server's fork and its hand-over to the reaper: a test seam holds the
  // application there, and SIGKILL lands in it every time.
  it("leaves no server when the application is killed between the server's fork and its hand-over", async () => {
    const paused = /test seam: paused after fork of process (\d+)/
    for (let attempt = 1; attempt <= 20; ++attempt) {
      const launch = launchBare({ LARKSPAN_TEST_PAUSE_AFTER_FORK: "30000" })
      const what = `the pause after fork (attempt ${attempt}; a build without test seams never pauses)`
      const held = Number(await waitFor(what, () => paused.exec(launch.output())?.[1], 15_000))
      await killed(launch.app)
      await waitFor(`the held process ${held} to end (attempt ${attempt})`, () => ended(held), 3_000)
      expect(serverOf(launch), `attempt ${attempt}`).toBeUndefined()
      const [{ app, home }] = launches.splice(0)
      app.kill("SIGKILL")
      rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 })
    }
  }, 180_000)
})
