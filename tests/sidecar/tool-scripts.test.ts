// The stand-in's tool and request scripts against the real binary: every kind of tool call the
// timeline draws, questions answered with one list per question, and requests that wait at once.

import { execFileSync } from "node:child_process"
import { existsSync, mkdtempSync, realpathSync, rmSync } from "node:fs"
import { tmpdir } from "node:os"
import { join } from "node:path"
import { afterAll, beforeAll, describe, expect, it } from "vitest"
import { createFerncastClient } from "../../web/src/sdk"
import { sleep, type Standin, startStandin } from "./standin"

let standin: Standin
let project: string
const makeClient = () =>
  createFerncastClient({ baseUrl: standin.baseUrl, fetch: standin.fetch, directory: project, throwOnError: true })
let sdk: ReturnType<typeof makeClient>

beforeAll(async () => {
  standin = await startStandin({ LARKSPAN_STANDIN_CHUNK_MS: "1" })
  project = realpathSync(mkdtempSync(join(tmpdir(), "larkspan-tools-")))
  execFileSync("git", ["init", "-q"], { cwd: project })
  sdk = makeClient()
})
afterAll(async () => {
  await standin?.dispose()
  if (project) rmSync(project, { recursive: true, force: true })
})

interface Tool {
  tool: string
  sessionID: string
  messageID: string
  callID: string
  state: { status: string; input: Record<string, any>; output?: string; error?: string; metadata?: Record<string, any> }
}

async function toolsOf(sessionID: string): Promise<Tool[]> {
  const { data } = await sdk.session.messages({ sessionID, limit: 1000 })
  return data.flatMap((message) => message.parts).filter((part) => part.type === "tool") as unknown as Tool[]
}

/** Sends a prompt without waiting for its turn, which may stop for an answer. */
async function start(text: string) {
  const { data: session } = await sdk.session.create({ title: text })
  const turn = sdk.session.prompt({ sessionID: session.id, agent: "build", parts: [{ type: "text", text }] })
  return { session, turn }
}

async function until<T>(read: () => Promise<T | undefined>): Promise<T> {
  for (let attempt = 0; attempt < 200; attempt++) {
    const value = await read()
    if (value !== undefined) return value
    await sleep(25)
  }
  throw new Error("timed out")
}

const pendingQuestion = (sessionID: string) =>
  until(async () => (await sdk.question.list()).data.find((request) => request.sessionID === sessionID))
const pendingPermission = (sessionID?: string) =>
  until(async () => (await sdk.permission.list()).data.find((request) => !sessionID || request.sessionID === sessionID))

function replyRaw(requestID: string, body: unknown) {
  return standin.fetch(`${standin.baseUrl}/question/${requestID}/reply?directory=${encodeURIComponent(project)}`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify(body),
  })
}

describe("alltools", () => {
  it("makes one call of every kind, with the fields each row reads", async () => {
    const { session, turn } = await start("quick alltools")
    await turn
    const tools = await toolsOf(session.id)
    const find = (name: string, which = 0) => tools.filter((tool) => tool.tool === name)[which]!

    const read = find("read")
    expect(read.state.input).toMatchObject({ offset: 2, limit: 40 })
    expect(read.state.metadata!.loaded.filter((entry: unknown) => typeof entry === "string")).toHaveLength(2)

    expect(find("glob").state.input.pattern).toBe("**/*.py")
    expect(find("glob").state.output).toContain("/pkg/__init__.py")
    expect(find("grep").state.input).toMatchObject({ include: "*.py" })
    expect(find("grep").state.output).toMatch(/__init__\.py:\n {2}Line 1: from \.tools import/)
    expect(find("webfetch").state).toMatchObject({ input: { url: "https://example.com/guide", format: "markdown" } })
    expect(find("webfetch").state.output).toContain("# Tool guide")

    const bash = tools.find((tool) => tool.tool === "bash" && tool.state.status === "completed")!
    expect(bash.state.output).toContain("\u001b[32mPASS")
    expect(bash.state.output).toContain("\n```\n")

    const write = find("write")
    expect(write.state.input.content).toContain("def greet")
    const diagnostics = Object.values(write.state.metadata!.diagnostics as Record<string, Array<{ severity: number }>>)[0]!
    expect(diagnostics.filter((entry) => entry.severity === 1)).toHaveLength(4)

    const [plain, diagnosed] = [find("edit", 0), find("edit", 1)]
    expect(plain.state.metadata!.filediff).toBeUndefined()
    expect(plain.state.input).toMatchObject({ oldString: "Hello, ", newString: "Hello there, " })
    expect(diagnosed.state.metadata!.filediff.after).toContain(".upper(")
    expect(Object.values(diagnosed.state.metadata!.diagnostics)).toHaveLength(1)

    const patch = find("apply_patch")
    expect(patch.state.metadata!.files.map((file: { type: string }) => file.type)).toEqual(["add", "update", "move", "delete"])
    const notes = join(project, "larkspan-tools", "notes")
    expect([existsSync(join(notes, "added.md")), existsSync(join(notes, "moved.md"))]).toEqual([true, true])
    expect([existsSync(join(notes, "draft.md")), existsSync(join(notes, "obsolete.md"))]).toEqual([false, false])

    const todos = find("todowrite").state.metadata!.todos as Array<{ status: string }>
    expect([todos.filter((todo) => todo.status === "completed").length, todos.length]).toEqual([2, 5])
    expect(find("docs_lookup").state.status).toBe("completed")

    const errors = tools.filter((tool) => tool.state.status === "error").map((tool) => tool.state.error!)
    expect(errors).toHaveLength(2)
    expect(errors[0]).toMatch(/^Error: File not found: /)
    expect(errors[1]!.replace("Error: ", "").split(": ")[0]!.length).toBeGreaterThanOrEqual(30)
  })
})

describe("questions", () => {
  it("answers 400 unless given one string list per question, then ends the turn with every answer", async () => {
    const { session, turn } = await start("quick questions")
    const request = await pendingQuestion(session.id)
    expect(request.questions.map((question) => !!question.multiple)).toEqual([false, true])
    for (const body of [{}, { answers: [["Shell"]] }, { answers: [["Shell"], [1]] }, { answers: "Shell" }, { answers: [["Shell"], "Types"] }]) {
      expect((await replyRaw(request.id, body)).status, JSON.stringify(body)).toBe(400)
    }
    expect((await replyRaw("que_unknown", { answers: [[], []] })).status).toBe(404)
    await sdk.question.reply({ requestID: request.id, answers: [["Shell"], ["Types", "Units"]] })
    const { data: reply } = await turn
    const question = (await toolsOf(session.id)).find((tool) => tool.tool === "question")!
    expect(question.state.status).toBe("completed")
    expect(question.state.metadata!.answers).toEqual([["Shell"], ["Types", "Units"]])
    const text = reply.parts.map((part) => (part.type === "text" ? part.text : "")).join("")
    expect(text).toContain("Scope: Shell")
    expect(text).toContain("Checks: Types, Units")
  })
})

describe("requests", () => {
  it.each([
    ["reject", "error"],
    ["once", "completed"],
  ])("doomloop asks a doom_loop permission about the third identical call (%s)", async (response, status) => {
    const { session, turn } = await start("quick doomloop")
    const request = await pendingPermission(session.id)
    expect(request).toMatchObject({ permission: "doom_loop", patterns: ["bash"] })
    await sdk.permission.respond({ sessionID: session.id, permissionID: request.id, response: response as "once" })
    await turn
    const bash = (await toolsOf(session.id)).filter((tool) => tool.tool === "bash")
    expect(bash.map((tool) => tool.state.status)).toEqual(["completed", "completed", status])
    expect(bash[2]!.callID).toBe(request.tool!.callID)
  })

  it("askboth keeps a question and a permission pending at once", async () => {
    const { session, turn } = await start("quick askboth")
    const question = await pendingQuestion(session.id)
    const permission = await pendingPermission(session.id)
    await sdk.permission.respond({ sessionID: session.id, permissionID: permission.id, response: "reject" })
    expect((await sdk.question.list()).data.map((request) => request.id)).toContain(question.id)
    await sdk.question.reply({ requestID: question.id, answers: [["main"]] })
    await turn
    const statuses = (await toolsOf(session.id)).map((tool) => [tool.tool, tool.state.status])
    expect(statuses).toEqual([
      ["question", "completed"],
      ["bash", "error"],
    ])
  })

  it("childpermission has the sub-agent ask about a call in its own session", async () => {
    const { session, turn } = await start("quick childpermission")
    const request = await pendingPermission()
    expect(request.sessionID).not.toBe(session.id)
    const task = (await toolsOf(session.id)).find((tool) => tool.tool === "task")!
    expect(task.state.metadata!.sessionId).toBe(request.sessionID)
    const asked = (await toolsOf(request.sessionID)).find((tool) => tool.callID === request.tool!.callID)
    expect(asked?.tool).toBe("edit")
    await sdk.permission.respond({ sessionID: request.sessionID, permissionID: request.id, response: "once" })
    await turn
    expect((await toolsOf(session.id)).find((tool) => tool.tool === "task")!.state.status).toBe("completed")
  })
})

describe("toolcalls", () => {
  it("makes N finished calls that cover every renderer", async () => {
    const { session, turn } = await start("quick toolcalls 26")
    await turn
    const tools = await toolsOf(session.id)
    expect(tools).toHaveLength(26)
    expect(tools.every((tool) => tool.state.status === "completed")).toBe(true)
    expect(new Set(tools.map((tool) => tool.tool))).toEqual(
      new Set(["read", "list", "glob", "grep", "webfetch", "bash", "edit", "write", "apply_patch", "todowrite", "question", "task", "docs_lookup"]),
    )
  })
})
