// End to end: the typed client (web/src/sdk) against the real stand-in agent server binary.
//
// The binary is LARKSPAN_CLI_BIN, else build-sidecar/bin/larkspan-cli of the repository. It is
// started as the shell starts it (`serve --hostname 127.0.0.1 --port P`, Basic credentials in the
// environment) with a temporary state folder, next to a temporary git project whose folder name is
// not ASCII, so that the directory travels percent-encoded in the header and in the query.
// A missing binary fails the suite with a message; it is never skipped.

import { execFileSync, spawn, type ChildProcess } from "node:child_process"
import { randomBytes, randomUUID } from "node:crypto"
import { accessSync, constants, mkdirSync, mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join, resolve } from "node:path"
import { fileURLToPath } from "node:url"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { createFerncastClient, type FetchLike, type GlobalEvent, type TextPart } from "../../web/src/sdk"
import { freePort } from "./standin"

const ROOT = fileURLToPath(new URL("../..", import.meta.url))
const BIN = resolve(process.env.LARKSPAN_CLI_BIN || join(ROOT, "build-sidecar/bin/larkspan-cli"))
const USERNAME = "ferncast"
const PASSWORD = randomUUID()

let child: ChildProcess | undefined
let output = ""
let temp = ""
let project = ""
let baseUrl = ""

/** Platform's fetch, as far as the server is concerned: adds the Basic credentials. */
const authFetch: FetchLike = (url, init) => {
  const headers = new Headers(init?.headers)
  headers.set("Authorization", `Basic ${Buffer.from(`${USERNAME}:${PASSWORD}`).toString("base64")}`)
  return fetch(url, { ...init, headers })
}


const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms))

async function waitForHealth(deadlineMs: number): Promise<void> {
  const deadline = Date.now() + deadlineMs
  let last: unknown
  while (Date.now() < deadline) {
    if (child?.exitCode !== null || child?.signalCode) {
      throw new Error(`larkspan-cli exited (${child?.exitCode ?? child?.signalCode}) before it was healthy:\n${output}`)
    }
    try {
      const response = await authFetch(`${baseUrl}/global/health`, { signal: AbortSignal.timeout(1_000) })
      if (response.ok) {
        const body = (await response.json()) as { healthy?: unknown }
        if (body.healthy === true) return
        last = body
      } else {
        last = `${response.status} ${response.statusText}`
      }
    } catch (error) {
      last = error
    }
    await sleep(100)
  }
  throw new Error(`larkspan-cli did not answer its health check within ${deadlineMs} ms (last: ${String(last)}):\n${output}`)
}

/** A client-made message id: "msg_", 12 hex digits of time and counter, 14 base-62 characters. */
function messageId(): string {
  const alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
  const value = (BigInt(Date.now()) * 4096n + 1n) & ((1n << 48n) - 1n)
  const random = [...randomBytes(14)].map((byte) => alphabet[byte % 62]).join("")
  return `msg_${value.toString(16).padStart(12, "0")}${random}`
}

beforeAll(async () => {
  try {
    accessSync(BIN, constants.X_OK)
  } catch {
    throw new Error(
      `The stand-in agent server binary was not found or is not executable at ${BIN}. ` +
        "Build it (cmake target larkspan-cli, output build-sidecar/bin/larkspan-cli) or set LARKSPAN_CLI_BIN to its path.",
    )
  }

  temp = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-e2e-")))
  const state = join(temp, "state")
  project = join(temp, "projet-é-项目")
  mkdirSync(state)
  mkdirSync(project)
  execFileSync("git", ["init", "-q"], { cwd: project })

  const port = await freePort()
  baseUrl = `http://127.0.0.1:${port}`
  child = spawn(BIN, ["serve", "--hostname", "127.0.0.1", "--port", String(port)], {
    cwd: temp,
    env: {
      ...process.env,
      XDG_STATE_HOME: state,
      FERNCAST_SERVER_USERNAME: USERNAME,
      FERNCAST_SERVER_PASSWORD: PASSWORD,
      FERNCAST_CLIENT: "desktop",
    },
    stdio: ["ignore", "pipe", "pipe"],
  })
  child.stdout?.on("data", (chunk: Buffer) => (output += chunk.toString()))
  child.stderr?.on("data", (chunk: Buffer) => (output += chunk.toString()))
  child.once("error", (error) => (output += `\n[spawn error] ${error.message}`))

  await waitForHealth(20_000)
})

afterAll(async () => {
  if (child && child.exitCode === null && !child.signalCode) {
    const exited = new Promise((done) => child!.once("exit", done))
    child.kill("SIGTERM")
    const stopped = await Promise.race([exited.then(() => true), sleep(3_000).then(() => false)])
    if (!stopped) {
      child.kill("SIGKILL")
      await exited
    }
  }
  if (temp) rmSync(temp, { recursive: true, force: true })
})

describe("FerncastClient against larkspan-cli", () => {
  let sessionID = ""

  it("answers the health check through the typed client", async () => {
    const global = createFerncastClient({ baseUrl, fetch: authFetch, throwOnError: true })
    const { data } = await global.global.health()
    expect(data.healthy).toBe(true)
  })

  it("answers {error} with status 401 without the credentials", async () => {
    const anonymous = createFerncastClient({ baseUrl, fetch: (url, init) => fetch(url, init) })
    const result = await anonymous.session.list()
    expect(result.data).toBeUndefined()
    expect(result.error).toBeDefined()
    expect(result.response?.status).toBe(401)
  })

  it("creates a session in the project named by the directory header", async () => {
    const sdk = createFerncastClient({ baseUrl, fetch: authFetch, directory: project, throwOnError: true })
    const { data } = await sdk.session.create({ title: "End to end ü" })
    expect(data.id).toMatch(/^ses_/)
    expect(data.title).toBe("End to end ü")
    expect(data.directory).toBe(project)
    sessionID = data.id
  })

  it("lists the session, by header and by query", async () => {
    const sdk = createFerncastClient({ baseUrl, fetch: authFetch, directory: project, throwOnError: true })
    const byHeader = await sdk.session.list({ roots: true, limit: 10 })
    expect(byHeader.data.map((s) => s.id)).toContain(sessionID)

    const global = createFerncastClient({ baseUrl, fetch: authFetch, throwOnError: true })
    const byQuery = await global.session.list({ directory: project })
    expect(byQuery.data.map((s) => s.id)).toContain(sessionID)
    const session = byQuery.data.find((s) => s.id === sessionID)!
    expect(session.time.created).toBeTypeOf("number")
  })

  it("sends a prompt, streams its events and reads the messages back", async () => {
    expect(sessionID, "a session from the previous test").not.toBe("")
    const sdk = createFerncastClient({ baseUrl, fetch: authFetch, directory: project, throwOnError: true })
    // Listen on the one event stream while the prompt runs; send only once the stream is open.
    let opened = () => {}
    const open = new Promise<void>((done) => (opened = done))
    const global = createFerncastClient({
      baseUrl,
      fetch: async (url, init) => {
        const response = await authFetch(url, init)
        opened()
        return response
      },
    })
    const controller = new AbortController()
    const events: GlobalEvent[] = []
    const { stream } = await global.global.event({ signal: controller.signal })
    const reading = (async () => {
      for await (const item of stream) events.push(item)
    })()
    await Promise.race([open, sleep(3_000)])

    const id = messageId()
    const text = "quick hello from the typed client — ü"
    const answer = await sdk.session.prompt({
      sessionID,
      messageID: id,
      agent: "build",
      parts: [{ type: "text", text }],
    })
    expect(answer.data.info.role).toBe("assistant")
    expect(answer.data.info.parentID).toBe(id)

    const { data: messages } = await sdk.session.messages({ sessionID, limit: 400 })
    const user = messages.find((m) => m.info.id === id)
    expect(user?.info.role).toBe("user")
    expect(user?.parts.some((p) => p.type === "text" && p.text === text)).toBe(true)
    const assistant = messages.find((m) => m.info.role === "assistant" && m.info.parentID === id)
    expect(assistant, "the assistant message answering the prompt").toBeDefined()
    const reply = assistant!.parts.filter((p): p is TextPart => p.type === "text").map((p) => p.text).join("")
    expect(reply.length).toBeGreaterThan(0)

    // The stream carried the turn for this directory.
    const deadline = Date.now() + 5_000
    const sawUserMessage = () =>
      events.some(
        (e) =>
          e.payload.type === "message.updated" &&
          (e.payload.properties.info as { id?: string } | undefined)?.id === id,
      )
    while (!sawUserMessage() && Date.now() < deadline) await sleep(50)
    controller.abort()
    await reading
    expect(sawUserMessage()).toBe(true)
    expect(events.find((e) => e.payload.type === "message.updated")?.directory).toBe(project)
  })
})
