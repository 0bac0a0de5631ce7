// Work trees against the real stand-in: reset and remove act only on a linked work tree of the
// asking project (a reset wipes its folder), and the readiness fault switch.

import { execFileSync } from "node:child_process"
import { existsSync, mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, afterEach, describe, expect, it } from "vitest"
import { type QueuedEvent, startGlobalEventStream } from "../../web/src/context/global-events"
import { sleep, type Standin, startStandin } from "./standin"

const temp = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-worktrees-")))
afterAll(() => rmSync(temp, { recursive: true, force: true }))

let standin: Standin | undefined
let stream: { stop(): void; done: Promise<void> } | undefined
afterEach(async () => {
  stream?.stop()
  await stream?.done
  stream = undefined
  await standin?.dispose()
  standin = undefined
})

function repository(name: string): string {
  const root = join(temp, name)
  mkdirSync(root)
  const git = (...args: string[]) => execFileSync("git", args, { cwd: root, stdio: "ignore" })
  git("init", "-q", "-b", "main")
  writeFileSync(join(root, "README.md"), "hello\n")
  git("add", ".")
  git("-c", "user.email=t@example.com", "-c", "user.name=t", "commit", "-q", "-m", "first")
  return root
}

async function call(server: Standin, method: string, path: string, directory: string, body?: unknown) {
  const response = await server.fetch(`${server.baseUrl}${path}`, {
    method,
    headers: { "x-ferncast-directory": directory, "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  return { status: response.status, body: (await response.json().catch(() => undefined)) as Record<string, unknown> }
}

function events(server: Standin) {
  const items: QueuedEvent[] = []
  stream = startGlobalEventStream({ url: server.baseUrl, fetch: server.fetch, emit: (batch) => items.push(...batch) })
  return items
}

async function until(check: () => boolean, what: string) {
  const deadline = Date.now() + 10_000
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`)
    await sleep(20)
  }
}

describe("work trees", () => {
  it("resets and removes only a linked work tree of the project; anything else is refused and untouched", async () => {
    standin = await startStandin()
    const root = repository("guarded")
    const outsider = join(temp, "outsider")
    mkdirSync(outsider)
    writeFileSync(join(outsider, "keep.txt"), "precious\n")

    const created = await call(standin, "POST", "/experimental/worktree", root, {})
    expect(created.status).toBe(200)
    const sandbox = created.body.directory as string
    writeFileSync(join(sandbox, "scratch.txt"), "temporary\n")

    for (const [method, path] of [
      ["POST", "/experimental/worktree/reset"],
      ["DELETE", "/experimental/worktree"],
    ] as const) {
      for (const target of [outsider, root]) {
        const refused = await call(standin, method, path, root, { directory: target })
        expect(refused.status, `${method} ${path} on ${target}`).toBe(403)
      }
    }
    expect(existsSync(join(outsider, "keep.txt"))).toBe(true)
    expect(existsSync(join(root, "README.md"))).toBe(true)

    expect((await call(standin, "POST", "/experimental/worktree/reset", root, { directory: sandbox })).status).toBe(200)
    expect(existsSync(join(sandbox, "scratch.txt"))).toBe(false)
    expect((await call(standin, "DELETE", "/experimental/worktree", root, { directory: sandbox })).status).toBe(200)
    expect(existsSync(sandbox)).toBe(false)
  }, 60_000)

  it.each([
    ["ready", "worktree.ready"],
    ["failed", "worktree.failed"],
    ["never", undefined],
  ])("announces readiness as switched (%s)", async (switchValue, expected) => {
    standin = await startStandin({ LARKSPAN_STANDIN_WORKTREE_READY: switchValue, LARKSPAN_STANDIN_FAIL_MESSAGE: "checkout broke" })
    const root = repository(`ready-${switchValue}`)
    const items = events(standin)
    await sleep(200)
    const created = await call(standin, "POST", "/experimental/worktree", root, {})
    expect(created.status).toBe(200)
    const isReadiness = (item: QueuedEvent) => item.payload.type.startsWith("worktree.")
    if (expected) await until(() => items.some(isReadiness), "the readiness event")
    else await sleep(1_000)
    const readiness = items.filter(isReadiness)
    expect(readiness.map((item) => item.payload.type)).toEqual(expected ? [expected] : [])
    if (expected === "worktree.failed") expect(readiness[0]!.payload.properties.message).toBe("checkout broke")
    if (expected) expect(readiness[0]!.directory).toBe(created.body.directory)
  }, 60_000)
})
