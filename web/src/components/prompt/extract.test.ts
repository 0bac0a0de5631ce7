import { describe, expect, it } from "vitest"
import type { Message, Part } from "../../sdk"
import { extractPromptFromParts } from "./extract"
import { forkAtMessage } from "./fork"
import { forkEntries } from "./fork-list"

const base = { sessionID: "s", messageID: "m" }
const textPart = (id: string, text: string, extra: object = {}): Part => ({ ...base, id, type: "text", text, ...extra }) as Part
const filePart = (id: string, value: string, start: number, url = "file:///repo/src/a.ts"): Part =>
  ({ ...base, id, type: "file", mime: "text/plain", url, source: { type: "file", path: "/repo/src/a.ts", text: { value, start, end: start + value.length } } }) as Part

describe("extractPromptFromParts", () => {
  it("rebuilds text and pills at their offsets, with the selection from the URL and images last", () => {
    const parts = [
      textPart("p1", "fix @src/a.ts with @general"),
      textPart("p0", "a longer synthetic text that is not the prompt", { synthetic: true }),
      filePart("p2", "@src/a.ts", 4, "file:///repo/src/a.ts?start=3&end=9"),
      { ...base, id: "p3", type: "agent", name: "general", source: { value: "@general", start: 19, end: 27 } } as Part,
      { ...base, id: "p4", type: "file", mime: "image/png", url: "data:image/png;base64,AA" } as Part,
    ]
    expect(extractPromptFromParts(parts, { directory: "/repo", attachmentName: "attachment" })).toEqual([
      { type: "text", content: "fix ", start: 0, end: 4 },
      { type: "file", path: "src/a.ts", content: "@src/a.ts", start: 4, end: 13, selection: { startLine: 3, endLine: 9, startChar: 0, endChar: 0 } },
      { type: "text", content: " with ", start: 13, end: 19 },
      { type: "agent", name: "general", content: "@general", start: 19, end: 27 },
      { type: "image", id: "p4", filename: "attachment", mime: "image/png", dataUrl: "data:image/png;base64,AA" },
    ])
  })

  it("finds a mention that moved by searching from the current position, and skips one that is gone", () => {
    const parts = [textPart("p1", "now @src/a.ts here"), filePart("p2", "@src/a.ts", 0), filePart("p3", "@gone.ts", 1)]
    expect(extractPromptFromParts(parts).map((part) => (part.type === "image" ? "" : part.content))).toEqual(["now ", "@src/a.ts", " here"])
  })

  it("gives the empty prompt for a message without typed text", () => {
    expect(extractPromptFromParts([textPart("p1", "note", { synthetic: true })])).toEqual([{ type: "text", content: "", start: 0, end: 0 }])
  })
})

it("forkEntries lists user messages newest first by their typed text, one line, at most 200 characters", () => {
  const user = (id: string, created: number) => ({ id, sessionID: "s", role: "user", time: { created } }) as Message
  const messages = [user("m1", 1), { id: "a1", sessionID: "s", role: "assistant", time: { created: 2 } } as unknown as Message, user("m2", 3), user("m3", 4)]
  const parts: Record<string, Part[]> = {
    m1: [textPart("x", "first\nline")],
    m2: [textPart("y", "only synthetic", { synthetic: true })],
    m3: [textPart("z", "x".repeat(250))],
  }
  expect(forkEntries(messages, (id) => parts[id])).toEqual([
    { id: "m3", text: "x".repeat(200), created: 4 },
    { id: "m1", text: "first line", created: 1 },
  ])
})

describe("forkAtMessage", () => {
  const prompt = [{ type: "text" as const, content: "again", start: 0, end: 5 }]
  const run = async (fork: () => Promise<unknown>) => {
    const calls = { opened: [] as string[], set: [] as unknown[], toasts: [] as unknown[] }
    await forkAtMessage({
      client: { session: { fork } } as never,
      sessionID: "ses_1",
      messageID: "msg_1",
      prompt,
      open: (id) => void calls.opened.push(id),
      setPrompt: (value) => void calls.set.push(value),
      frame: (next) => next(),
      toast: (options) => void calls.toasts.push(options),
      t: (key) => (key === "common.requestFailed" ? "Request failed" : key),
    })
    return calls
  }

  it("opens the new session and puts the message's prompt into it", async () => {
    expect(await run(async () => ({ data: { id: "ses_2" } }))).toEqual({ opened: ["ses_2"], set: [prompt], toasts: [] })
  })

  it("shows the failed-request toast when the fork fails, and stays", async () => {
    const calls = await run(async () => Promise.reject({ data: { message: "no such message" } }))
    expect(calls).toEqual({ opened: [], set: [], toasts: [{ variant: "error", title: "Request failed", description: "no such message" }] })
  })
})
