// The `bigedit N` script against the real stand-in: N changed lines of a 20,000-line file, with the
// whole before and after in the edit tool's `filediff` and in the session's diff.

import { execFileSync } from "node:child_process"
import { mkdtempSync, readFileSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { createFerncastClient } from "../../web/src/sdk"
import { type Standin, startStandin } from "./standin"

let standin: Standin
let project: string

beforeAll(async () => {
  standin = await startStandin()
  project = await makeProject()
})
afterAll(async () => {
  await standin?.dispose()
  if (project) rmSync(project, { recursive: true, force: true })
})

function makeProject() {
  const folder = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-bigedit-")))
  execFileSync("git", ["init", "-q"], { cwd: folder })
  return folder
}

interface FileDiff {
  file: string
  before: string
  after: string
  additions: number
  deletions: number
}

const changedLines = (diff: FileDiff) => {
  const before = diff.before.split("\n")
  const after = diff.after.split("\n")
  return after.filter((line, index) => line !== before[index]).length
}

describe("bigedit", () => {
  it("edits N lines of a 20,000-line file and reports both versions", async () => {
    const sdk = createFerncastClient({ baseUrl: standin.baseUrl, fetch: standin.fetch, directory: project, throwOnError: true })
    const { data: session } = await sdk.session.create({ title: "big edit" })
    await sdk.session.prompt({ sessionID: session.id, agent: "build", parts: [{ type: "text", text: "quick bigedit 500" }] })

    const { data: messages } = await sdk.session.messages({ sessionID: session.id, limit: 100 })
    const tool = messages
      .flatMap((message) => message.parts)
      .find((part) => part.type === "tool" && (part as { tool?: string }).tool === "edit") as
      | { state: { status: string; metadata: { filediff: FileDiff } } }
      | undefined
    expect(tool?.state.status).toBe("completed")
    const filediff = tool!.state.metadata.filediff
    expect(filediff.file).toBe("larkspan-big.ts")
    expect(filediff.before.split("\n")).toHaveLength(20_001)
    expect(changedLines(filediff)).toBe(500)
    expect([filediff.additions, filediff.deletions]).toEqual([500, 500])
    expect(readFileSync(join(project, "larkspan-big.ts"), "utf8")).toBe(filediff.after)

    const { data: diffs } = (await sdk.session.diff({ sessionID: session.id })) as unknown as { data: FileDiff[] }
    const big = diffs.find((diff) => diff.file === "larkspan-big.ts")
    expect(big?.before).toBe(filediff.before)
    expect(big?.after).toBe(filediff.after)

    // A second edit in the same session: the review still compares with the file as it first was.
    await sdk.session.prompt({ sessionID: session.id, agent: "build", parts: [{ type: "text", text: "quick bigedit 3" }] })
    const { data: later } = (await sdk.session.diff({ sessionID: session.id })) as unknown as { data: FileDiff[] }
    const again = later.find((diff) => diff.file === "larkspan-big.ts")!
    expect(again.before).toBe(filediff.before)
    // Lines 0, 6,666 and 13,333: the first was edited already.
    expect(again.deletions).toBe(502)
  })
})
