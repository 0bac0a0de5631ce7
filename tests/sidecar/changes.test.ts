// The `changes N` script against the real stand-in: N files added, modified and deleted in nested
// folders, in the turn's summary and the session's diff, with binary contents as base64.

import { execFileSync } from "node:child_process"
import { existsSync, mkdtempSync, readFileSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { createFerncastClient } from "../../web/src/sdk"
import { type Standin, startStandin } from "./standin"

let standin: Standin
let project: string

beforeAll(async () => {
  standin = await startStandin()
  project = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-changes-")))
  execFileSync("git", ["init", "-q"], { cwd: project })
})
afterAll(async () => {
  await standin?.dispose()
  if (project) rmSync(project, { recursive: true, force: true })
})

type Side = string | { content: string; encoding: string; mimeType: string }
interface FileDiff {
  file: string
  before: Side
  after: Side
  additions: number
  deletions: number
  status: string
}

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])

async function run(text: string) {
  const sdk = createFerncastClient({ baseUrl: standin.baseUrl, fetch: standin.fetch, directory: project, throwOnError: true })
  const { data: session } = await sdk.session.create({ title: text })
  await sdk.session.prompt({ sessionID: session.id, agent: "build", parts: [{ type: "text", text }] })
  const { data: diffs } = (await sdk.session.diff({ sessionID: session.id })) as unknown as { data: FileDiff[] }
  const { data: messages } = await sdk.session.messages({ sessionID: session.id, limit: 100 })
  const user = messages.find((message) => message.info.role === "user")!.info as { summary?: { diffs: FileDiff[] } }
  return { diffs, summary: user.summary?.diffs ?? [] }
}

describe("changes N", () => {
  it("adds a tenth, deletes a tenth and modifies the rest, in nested folders", async () => {
    const { diffs, summary } = await run("quick changes 30")
    expect(diffs).toHaveLength(30)
    const count = (status: string) => diffs.filter((diff) => diff.status === status).length
    expect([count("added"), count("deleted"), count("modified")]).toEqual([3, 3, 24])
    for (const diff of diffs) expect(diff.file.split("/").length).toBeGreaterThanOrEqual(3)
    expect(new Set(summary.map((diff) => `${diff.file}:${diff.status}`))).toEqual(
      new Set(diffs.map((diff) => `${diff.file}:${diff.status}`)),
    )

    const deleted = diffs.find((diff) => diff.status === "deleted" && diff.file.endsWith(".ts"))!
    expect(deleted.after).toBe("")
    expect(typeof deleted.before === "string" && deleted.before.length).toBeGreaterThan(0)
    expect(existsSync(join(project, deleted.file))).toBe(false)

    const modified = diffs.find((diff) => diff.status === "modified" && diff.file.endsWith(".ts"))!
    expect(modified.after).toBe(readFileSync(join(project, modified.file), "utf8"))
    expect(modified.additions).toBeGreaterThan(0)
    expect(modified.deletions).toBeGreaterThan(0)
  })

  it("sends images as base64 with their MIME type, in the summary and the session's diff", async () => {
    const { diffs, summary } = await run("quick changes 12")
    for (const list of [diffs, summary]) {
      const replaced = list.find((diff) => diff.file.endsWith("images/picture.png"))!
      const added = list.find((diff) => diff.file.endsWith("images/added.png"))!
      expect(replaced.status).toBe("modified")
      expect(added.status).toBe("added")
      expect(added.before).toBe("")
      for (const side of [replaced.before, replaced.after, added.after]) {
        if (typeof side === "string") throw new Error(`an image side went out as text: ${side.slice(0, 20)}`)
        expect(side.encoding).toBe("base64")
        expect(side.mimeType).toBe("image/png")
        expect(Buffer.from(side.content, "base64").subarray(0, 8)).toEqual(PNG_SIGNATURE)
      }
      expect(replaced.before).not.toEqual(replaced.after)
      expect([replaced.additions, replaced.deletions]).toEqual([0, 0])
    }
    const onDisk = readFileSync(join(project, "larkspan-changes/images/added.png"))
    const sent = diffs.find((diff) => diff.file.endsWith("added.png"))!.after as { content: string }
    expect(Buffer.from(sent.content, "base64")).toEqual(onDisk)
  })

  it("holds N to 1..1000", async () => {
    const { diffs } = await run("quick changes 0")
    expect(diffs).toHaveLength(1)
    expect(diffs[0]!.status).toBe("modified")
  })
})
