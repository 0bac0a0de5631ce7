import { describe, expect, it } from "vitest"
import type { AssistantMessage, Message, Part, UserMessage } from "../../sdk"
import {
  computeStatusFromPart,
  errorText,
  findResponsePart,
  findUserMessage,
  isAttachment,
  retryLine,
  shellTurnPart,
  shouldMarkBoundaryGesture,
  statusPart,
  turnAssistantMessages,
  unwrap,
} from "./conversation"

const t = (key: string, params?: Record<string, string | number>) =>
  params ? `${key}(${Object.entries(params).map(([k, v]) => `${k}=${v}`).join(",")})` : key

const user = (id: string, sessionID = "ses_1"): UserMessage => ({ id, sessionID, role: "user", time: { created: 1 } })
const assistant = (id: string, parentID: string, sessionID = "ses_1"): AssistantMessage => ({
  id,
  sessionID,
  role: "assistant",
  parentID,
  time: { created: 2 },
})
const text = (id: string, messageID: string, value = "x", synthetic?: boolean): Part => ({
  id,
  messageID,
  sessionID: "ses_1",
  type: "text",
  text: value,
  synthetic,
})
const reasoning = (id: string, messageID: string, value: string): Part => ({
  id,
  messageID,
  sessionID: "ses_1",
  type: "reasoning",
  text: value,
})
const tool = (id: string, messageID: string, name: string, extra: Record<string, unknown> = {}): Part =>
  ({
    id,
    messageID,
    sessionID: "ses_1",
    type: "tool",
    callID: `call_${id}`,
    tool: name,
    state: { status: "completed", input: {}, output: "", title: "", metadata: {}, time: { start: 1, end: 2 } },
    ...extra,
  }) as Part
const runningTask = (id: string, messageID: string, child?: string): Part =>
  tool(id, messageID, "task", {
    state: { status: "running", input: {}, metadata: child ? { sessionId: child } : {}, time: { start: 1 } },
  })

describe("unwrap", () => {
  it.each([
    ['Error: {"error":{"type":"overloaded","message":"busy"}}', "overloaded: busy"],
    [JSON.stringify(JSON.stringify({ error: { message: "inner" } })), "inner"],
    ['Provider said {"error":{"type":"rate_limit"}} and gave up', "rate_limit"],
    ['{"error":{"code":"E42"}}', "E42"],
    ['{"message":"plain message"}', "plain message"],
    ['{"error":"flat error"}', "flat error"],
    ["Connection reset by peer", "Connection reset by peer"],
    ['["a list"]', '["a list"]'],
    ['{"other":1}', '{"other":1}'],
    ["} backwards {", "} backwards {"],
  ])("%s -> %s", (input, expected) => {
    expect(unwrap(input)).toBe(expected)
  })

  it("reads an error value's message, stringifying what is not text", () => {
    expect(errorText({ name: "APIError", data: { message: 'Error: {"error":{"message":"busy"}}' } })).toBe("busy")
    expect(errorText({ name: "APIError", data: { message: { error: { type: "x", message: "y" } } } })).toBe("x: y")
    expect(errorText({ name: "APIError" })).toBe("")
    expect(errorText(undefined)).toBe("")
  })
})

describe("turn assembly", () => {
  const messages: Message[] = [
    user("msg_01"),
    assistant("msg_02", "msg_01"),
    assistant("msg_03", "msg_99"), // answers another prompt
    assistant("msg_04", "msg_01"),
    user("msg_05"),
    assistant("msg_06", "msg_01"), // after the next prompt: not this turn's
  ]

  it("collects the answers up to the next prompt, skipping foreign parents", () => {
    expect(turnAssistantMessages(messages, "msg_01").map((m) => m.id)).toEqual(["msg_02", "msg_04"])
    expect(turnAssistantMessages(messages, "msg_05")).toEqual([])
    expect(turnAssistantMessages(messages, "msg_77")).toEqual([])
  })

  it("finds the prompt by id and refuses an assistant id or an unknown one", () => {
    expect(findUserMessage(messages, "msg_05")?.id).toBe("msg_05")
    expect(findUserMessage(messages, "msg_02")).toBeUndefined()
    expect(findUserMessage(messages, "msg_77")).toBeUndefined()
    // Not quite sorted: the linear search still finds it.
    expect(findUserMessage([user("msg_9"), user("msg_1"), user("msg_5")], "msg_1")?.id).toBe("msg_1")
  })

  it("takes the last text of the newest answer as the response", () => {
    const parts: Record<string, Part[]> = {
      msg_02: [text("prt_1", "msg_02"), text("prt_2", "msg_02")],
      msg_04: [tool("prt_3", "msg_04", "read")],
    }
    const answers = turnAssistantMessages(messages, "msg_01")
    expect(findResponsePart(answers, (id) => parts[id] ?? [])?.id).toBe("prt_2")
    parts["msg_04"]!.push(text("prt_4", "msg_04"))
    expect(findResponsePart(answers, (id) => parts[id] ?? [])?.id).toBe("prt_4")
  })

  it("recognises a shell turn only in its exact shape", () => {
    const answers = [assistant("msg_02", "msg_01")]
    const synthetic = [text("prt_1", "msg_01", "ls", true)]
    const bash = tool("prt_2", "msg_02", "bash")
    const cases: Array<[string, Part[], AssistantMessage[], Part[], boolean]> = [
      ["synthetic prompt, one bash call", synthetic, answers, [bash], true],
      ["a typed prompt", [text("prt_1", "msg_01", "ls")], answers, [bash], false],
      ["two answers", synthetic, [...answers, assistant("msg_03", "msg_01")], [bash], false],
      ["a text beside the call", synthetic, answers, [bash, text("prt_3", "msg_02")], false],
      ["another tool", synthetic, answers, [tool("prt_2", "msg_02", "read")], false],
      ["no prompt parts", [], answers, [bash], false],
    ]
    for (const [name, userParts, assistants, answerParts, expected] of cases) {
      expect(shellTurnPart(userParts, assistants, () => answerParts) !== undefined, name).toBe(expected)
    }
  })

  it("counts images and PDFs as attachments, other files not", () => {
    const file = (mime: string): Part => ({ id: "p", messageID: "m", sessionID: "s", type: "file", mime, url: "" })
    expect([file("image/png"), file("application/pdf"), file("text/plain")].map(isAttachment)).toEqual([true, true, false])
  })
})

describe("status line", () => {
  it.each([
    [tool("p", "m", "task"), "ui.sessionTurn.status.delegating"],
    [tool("p", "m", "todoread"), "ui.sessionTurn.status.planning"],
    [tool("p", "m", "glob"), "ui.sessionTurn.status.searchingCodebase"],
    [tool("p", "m", "write"), "ui.sessionTurn.status.makingEdits"],
    [tool("p", "m", "bash"), "ui.sessionTurn.status.runningCommands"],
    [tool("p", "m", "mystery"), ""],
    [reasoning("p", "m", "  **Planning the fix**\n\nLooking"), "ui.sessionTurn.status.thinkingWithTopic(topic=Planning the fix)"],
    [reasoning("p", "m", "Plain thoughts with **bold** later"), "ui.sessionTurn.status.thinking"],
    [text("p", "m"), "ui.sessionTurn.status.gatheringThoughts"],
  ])("%# %s", (part, expected) => {
    expect(computeStatusFromPart(part, t)).toBe(expected)
  })

  const parts: Record<string, Part[]> = {
    msg_02: [reasoning("prt_1", "msg_02", "x"), runningTask("prt_2", "msg_02", "ses_child"), text("prt_3", "msg_02")],
    msg_c2: [reasoning("prt_c1", "msg_c2", "x"), tool("prt_c2", "msg_c2", "edit")],
    msg_c3: [],
  }
  const sessions: Record<string, Message[]> = {
    ses_child: [user("msg_c1", "ses_child"), assistant("msg_c2", "msg_c1", "ses_child"), assistant("msg_c3", "msg_c1", "ses_child")],
  }
  const partsOf = (id: string) => parts[id] ?? []
  const messagesOf = (id: string) => sessions[id] ?? []

  it("shows the child session's latest work through a running task", () => {
    const decided = statusPart([assistant("msg_02", "msg_01")], partsOf, messagesOf)
    expect(decided?.id).toBe("prt_c2")
    expect(computeStatusFromPart(decided, t)).toBe("ui.sessionTurn.status.makingEdits")
  })

  it("falls back to the turn's last part when the child has nothing or no child is named", () => {
    expect(statusPart([assistant("msg_02", "msg_01")], partsOf, () => [])?.id).toBe("prt_3")
    const noChild = { msg_02: [runningTask("prt_2", "msg_02"), text("prt_3", "msg_02")] }
    expect(statusPart([assistant("msg_02", "msg_01")], (id) => noChild[id as "msg_02"] ?? [], messagesOf)?.id).toBe("prt_3")
    expect(statusPart([], partsOf, messagesOf)).toBeUndefined()
  })
})

describe("retry line", () => {
  const status = (message: string, next: number) => ({ type: "retry" as const, attempt: 3, message, next })

  it("cuts a long message to 60 characters and counts the seconds down", () => {
    const line = retryLine(status("x".repeat(80), 5000), 3, t)
    expect(line.message).toBe(`${"x".repeat(60)}...`)
    expect(line.retrying).toBe("· ui.sessionTurn.retry.retrying ui.sessionTurn.retry.inSeconds(seconds=3)")
    expect(line.attempt).toBe("(#3)")
  })

  it("keeps a 60-character message whole, unwraps JSON, and drops the seconds once `next` has passed", () => {
    expect(retryLine(status("y".repeat(60), 0), 0, t).message).toBe("y".repeat(60))
    const line = retryLine(status('Error: {"error":{"type":"overloaded","message":"busy"}}', 0), 0, t)
    expect(line.message).toBe("overloaded: busy")
    expect(line.retrying).toBe("· ui.sessionTurn.retry.retrying")
  })
})

describe("shouldMarkBoundaryGesture", () => {
  // range = 100 (scroll height 300, client height 200)
  it.each([
    ["cannot scroll", { delta: -5, scrollTop: 0, scrollHeight: 201, clientHeight: 200 }, true],
    ["zero delta", { delta: 0, scrollTop: 0, scrollHeight: 300, clientHeight: 200 }, false],
    ["up, room left", { delta: -10, scrollTop: 50, scrollHeight: 300, clientHeight: 200 }, false],
    ["up, reaches the top exactly", { delta: -50, scrollTop: 50, scrollHeight: 300, clientHeight: 200 }, true],
    ["up, already at the top", { delta: -1, scrollTop: 0, scrollHeight: 300, clientHeight: 200 }, true],
    ["down, room left", { delta: 10, scrollTop: 50, scrollHeight: 300, clientHeight: 200 }, false],
    ["down, lands on the bottom exactly", { delta: 50, scrollTop: 50, scrollHeight: 300, clientHeight: 200 }, false],
    ["down, past the bottom", { delta: 51, scrollTop: 50, scrollHeight: 300, clientHeight: 200 }, true],
  ])("%s", (_name, input, expected) => {
    expect(shouldMarkBoundaryGesture(input)).toBe(expected)
  })
})
