// The stand-in's switches for the prompt's failure paths: the `hangup` word, which closes the
// prompt request without an answer after the user message went out, and new worktrees that stay
// pending and then fail.

import { execFileSync } from "node:child_process"
import { mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { createFerncastClient, type GlobalEvent } from "../../web/src/sdk"
import { sleep, type Standin, startStandin } from "./standin"

let standin: Standin
let project = ""

beforeAll(async () => {
  standin = await startStandin({ LARKSPAN_STANDIN_CHUNK_MS: "1", LARKSPAN_STANDIN_WORKTREE_FAIL_MS: "400" })
  project = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-prompt-switches-")))
  const git = (...args: string[]) => execFileSync("git", args, { cwd: project, stdio: "ignore" })
  git("init", "-q")
  writeFileSync(join(project, "a.txt"), "a\n")
  git("add", ".")
  git("-c", "user.name=t", "-c", "user.email=t@example.invalid", "commit", "-qm", "first")
})
afterAll(async () => {
  await standin?.dispose()
  if (project) rmSync(project, { recursive: true, force: true })
})

async function collectEvents() {
  const controller = new AbortController()
  const events: GlobalEvent[] = []
  const global = createFerncastClient({ baseUrl: standin.baseUrl, fetch: standin.fetch })
  const { stream } = await global.global.event({ signal: controller.signal })
  void (async () => {
    for await (const item of stream) events.push(item)
  })().catch(() => {})
  await sleep(200)
  return { events, stop: () => controller.abort() }
}

const waitFor = async (check: () => boolean, ms = 10_000) => {
  const end = Date.now() + ms
  while (!check()) {
    if (Date.now() > end) throw new Error("timed out")
    await sleep(25)
  }
}

describe("prompt switches", () => {
  it("hangup: the request fails with no answer after the user message was published, and the turn still ends", async () => {
    const sdk = createFerncastClient({ baseUrl: standin.baseUrl, fetch: standin.fetch, directory: project, throwOnError: true })
    const { data: session } = await sdk.session.create({ title: "Hang up" })
    const { events, stop } = await collectEvents()
    const messageID = "msg_000000000001AAAAAAAAAAAAAA"
    const sending = sdk.session.prompt({ sessionID: session.id, messageID, parts: [{ type: "text", text: "quick hangup please" }] })
    await expect(sending).rejects.toBeDefined()
    const published = (event: GlobalEvent) =>
      event.payload.type === "message.updated" && (event.payload.properties as { info: { id: string } }).info.id === messageID
    expect(events.some(published)).toBe(true)
    await waitFor(() => events.some((event) => event.payload.type === "session.idle"))
    const { data: messages } = await sdk.session.messages({ sessionID: session.id })
    expect(messages.map((message) => message.info.role)).toEqual(["user", "assistant"])
    stop()
  })

  it("a new worktree stays pending, then fails with a message instead of becoming ready", async () => {
    const sdk = createFerncastClient({ baseUrl: standin.baseUrl, fetch: standin.fetch, directory: project, throwOnError: true })
    const { events, stop } = await collectEvents()
    const { data: worktree } = await sdk.worktree.create({})
    await sleep(200)
    const of = (type: string) => events.filter((event) => event.payload.type === type && event.directory === worktree.directory)
    expect(of("worktree.failed")).toEqual([])
    await waitFor(() => of("worktree.failed").length > 0)
    expect(of("worktree.failed")[0]!.payload.properties).toMatchObject({ directory: worktree.directory, message: "Workspace setup failed" })
    expect(of("worktree.ready")).toEqual([])
    stop()
  })
})
