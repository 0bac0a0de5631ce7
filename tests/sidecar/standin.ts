// Starts the stand-in agent server binary (LARKSPAN_CLI_BIN, else build-sidecar/bin/larkspan-cli)
// on a free loopback port with Basic credentials and a temporary state folder, and can stop and
// start it again on the same port. Shared by the event-stream tests and the event benchmark.

import { spawn, type ChildProcess } from "node:child_process"
import { randomUUID } from "node:crypto"
import { accessSync, constants, mkdirSync, mkdtempSync, realpathSync, rmSync } from "node:fs"
import { createServer } from "node:net"
import { tmpdir } from "node:os"
import { join, resolve } from "node:path"
import { fileURLToPath } from "node:url"

const ROOT = fileURLToPath(new URL("../..", import.meta.url))
export const STANDIN_BIN = resolve(process.env.LARKSPAN_CLI_BIN || join(ROOT, "build-sidecar/bin/larkspan-cli"))

export type AuthFetch = (input: string, init?: RequestInit) => Promise<Response>

export interface Standin {
  baseUrl: string
  /** The value of the Authorization header that the server accepts. */
  authorization: string
  /** fetch with the server's credentials, as Platform's fetch adds them. */
  fetch: AuthFetch
  /** Stops the process (SIGTERM, then SIGKILL after 3 s). */
  stop(): Promise<void>
  /** Starts it again on the same port with the same state folder, and waits until it is healthy. */
  start(): Promise<void>
  /** Stops it and removes its folder. */
  dispose(): Promise<void>
  output(): string
}

export const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms))

export function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer()
    server.once("error", fail)
    server.listen(0, "127.0.0.1", () => {
      const address = server.address()
      const port = typeof address === "object" && address ? address.port : 0
      server.close(() => done(port))
    })
  })
}

export async function startStandin(env: Record<string, string> = {}): Promise<Standin> {
  try {
    accessSync(STANDIN_BIN, constants.X_OK)
  } catch {
    throw new Error(
      `The stand-in agent server binary was not found or is not executable at ${STANDIN_BIN}. ` +
        "Build it (cmake target larkspan-cli) or set LARKSPAN_CLI_BIN to its path.",
    )
  }
  const password = randomUUID()
  const temp = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-events-")))
  const state = join(temp, "state")
  mkdirSync(state)
  const port = await freePort()
  const baseUrl = `http://127.0.0.1:${port}`
  const authorization = `Basic ${Buffer.from(`ferncast:${password}`).toString("base64")}`
  const authFetch: AuthFetch = (input, init) => {
    const headers = new Headers(init?.headers)
    headers.set("Authorization", authorization)
    return fetch(input, { ...init, headers })
  }
  let child: ChildProcess | undefined
  let output = ""

  const running = () => child !== undefined && child.exitCode === null && !child.signalCode

  async function waitForHealth(deadlineMs: number) {
    const deadline = Date.now() + deadlineMs
    while (Date.now() < deadline) {
      if (!running()) throw new Error(`larkspan-cli exited before it was healthy:\n${output}`)
      try {
        const response = await authFetch(`${baseUrl}/global/health`, { signal: AbortSignal.timeout(1_000) })
        if (response.ok && ((await response.json()) as { healthy?: unknown }).healthy === true) return
      } catch {
        // not listening yet
      }
      await sleep(50)
    }
    throw new Error(`larkspan-cli was not healthy within ${deadlineMs} ms:\n${output}`)
  }

  async function start() {
    // A port just released may still be held for a moment: try a few times.
    for (let attempt = 0; ; attempt++) {
      child = spawn(STANDIN_BIN, ["serve", "--hostname", "127.0.0.1", "--port", String(port)], {
        cwd: temp,
        env: {
          ...process.env,
          XDG_STATE_HOME: state,
          XDG_CONFIG_HOME: join(temp, "config"),
          FERNCAST_SERVER_USERNAME: "ferncast",
          FERNCAST_SERVER_PASSWORD: password,
          ...env,
        },
        stdio: ["ignore", "pipe", "pipe"],
      })
      child.stdout?.on("data", (chunk: Buffer) => (output += chunk.toString()))
      child.stderr?.on("data", (chunk: Buffer) => (output += chunk.toString()))
      try {
        await waitForHealth(20_000)
        return
      } catch (error) {
        if (attempt >= 5 || running()) throw error
        await sleep(200)
      }
    }
  }

  async function stop() {
    const current = child
    if (!current || current.exitCode !== null || current.signalCode) return
    const exited = new Promise((done) => current.once("exit", done))
    current.kill("SIGTERM")
    if (!(await Promise.race([exited.then(() => true), sleep(3_000).then(() => false)]))) {
      current.kill("SIGKILL")
      await exited
    }
  }

  await start()
  return {
    baseUrl,
    authorization,
    fetch: authFetch,
    start,
    stop,
    async dispose() {
      await stop()
      rmSync(temp, { recursive: true, force: true })
    },
    output: () => output,
  }
}
