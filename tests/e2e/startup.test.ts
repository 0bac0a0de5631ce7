import { spawn } from "node:child_process"
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { describe, expect, it } from "vitest"
import { larkspanBinary, launchApp } from "./harness"

interface Started {
  steps: string[]
  answer?: { url: string; password: string | null }
  error?: string
}

const awaitInitialization = `
  const steps = []
  const channel = new window.__PLATFORM__.core.Channel((step) => steps.push(step.phase))
  try {
    const answer = await window.__PLATFORM__.core.invoke("await_initialization", { events: channel })
    return { steps, answer }
  } catch (error) {
    return { steps, error: String(error) }
  }`

describe("start-up", () => {
  it("starts the agent server with a fresh password and answers every caller alike", async () => {
    // The server takes a second to become healthy, so the page asks while the shell still waits.
    const app = await launchApp({ env: { LARKSPAN_STANDIN_HEALTH_FAIL_SECONDS: "1" } })
    try {
      const first = await app.session.execute<Started>(awaitInitialization)
      expect(first.error).toBeUndefined()
      expect(first.steps).toEqual(["server_waiting", "done"])
      expect(first.answer?.url).toMatch(/^http:\/\/127\.0\.0\.1:\d+$/)
      expect(first.answer?.password).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/)
      // After Done, a new caller sees "done" twice and the same answer at once.
      const again = await app.session.execute<Started>(awaitInitialization)
      expect(again.steps).toEqual(["done", "done"])
      expect(again.answer).toEqual(first.answer)
      // The server wants the password.
      const url = `${first.answer!.url}/global/health`
      expect((await fetch(url)).status).toBe(401)
      const auth = "Basic " + Buffer.from(`ferncast:${first.answer!.password}`).toString("base64")
      expect((await fetch(url, { headers: { Authorization: auth } })).status).toBe(200)
      expect(app.output()).not.toContain(first.answer!.password!)
    } finally {
      await app.stop()
    }
  })

  it("answers with the server's log when the agent program fails to start", async () => {
    const app = await launchApp({
      env: { LARKSPAN_STANDIN_EXIT_STATUS: "3", LARKSPAN_STANDIN_EXIT_MESSAGE: "config file is broken" },
    })
    try {
      const result = await app.session.execute<Started>(awaitInitialization)
      expect(result.error).toMatch(/^Failed to spawn Ferncast Server\. Logs:\n/)
      expect(result.error).toContain("[STDERR] config file is broken")
      expect(result.steps).toEqual(["server_waiting", "done"])
    } finally {
      await app.stop()
    }
  }, 60_000)

  it("leaves no server behind when the application is killed during the server's start-up", async () => {
    const home = mkdtempSync(join(tmpdir(), "larkspan-kill-"))
    const env = {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: join(home, "data"),
      XDG_CONFIG_HOME: join(home, "config"),
      XDG_RUNTIME_DIR: home,
      LARKSPAN_STANDIN_HEALTH_FAIL_SECONDS: "20",
    }
    const app = spawn(larkspanBinary, [], { env, stdio: "ignore" })
    try {
      const server = await waitFor(() => findProcess("larkspan-cli", home), 10_000)
      await new Promise((r) => setTimeout(r, 1000))
      app.kill("SIGKILL")
      await waitFor(() => (isAlive(server) ? undefined : true), 3_000)
      expect(isAlive(server)).toBe(false)
    } finally {
      app.kill("SIGKILL")
      rmSync(home, { recursive: true, force: true })
    }
  })
})

function findProcess(name: string, marker: string): number | undefined {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue
    try {
      const cmdline = readFileSync(`/proc/${entry}/cmdline`, "utf8")
      const environ = readFileSync(`/proc/${entry}/environ`, "utf8")
      if (cmdline.split("\0")[0].endsWith(name) && environ.includes(marker)) return Number(entry)
    } catch {
      // gone meanwhile
    }
  }
  return undefined
}

function isAlive(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8")
    return !/\) Z /.test(stat)
  } catch {
    return false
  }
}

async function waitFor<T>(probe: () => T | undefined, limit: number): Promise<T> {
  const deadline = Date.now() + limit
  for (;;) {
    const value = probe()
    if (value !== undefined) return value
    if (Date.now() > deadline) throw new Error("timed out waiting")
    await new Promise((r) => setTimeout(r, 50))
  }
}
