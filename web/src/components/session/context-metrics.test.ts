import { describe, expect, it } from "vitest"
import { characterCounts, contextBreakdown, getSessionContextMetrics, type MetricsMessage } from "./context-metrics"

const providers = [
  {
    id: "quill",
    name: "Quillmark",
    models: { standard: { name: "Quill Standard", limit: { context: 10_000 } }, open: { name: "Open", limit: { context: 0 } } },
  },
]
const assistant = (id: string, change: Partial<MetricsMessage>): MetricsMessage => ({
  id,
  role: "assistant",
  providerID: "quill",
  modelID: "standard",
  ...change,
})
const tokens = (input: number, output = 0) => ({ input, output, reasoning: 0, cache: { read: 0, write: 0 } })

describe("getSessionContextMetrics", () => {
  it("reads the last assistant message with tokens and sums the cost of all", () => {
    const metrics = getSessionContextMetrics(
      [
        { id: "u1", role: "user" },
        assistant("a1", { cost: 0.25, tokens: { input: 1000, output: 200, reasoning: 50, cache: { read: 300, write: 20 } } }),
        assistant("a2", { cost: 0.25, tokens: tokens(0) }),
      ],
      providers,
    )
    expect(metrics.totalCost).toBe(0.5)
    expect(metrics.context).toMatchObject({
      providerLabel: "Quillmark",
      modelLabel: "Quill Standard",
      limit: 10_000,
      input: 1000,
      output: 200,
      reasoning: 50,
      cacheRead: 300,
      cacheWrite: 20,
      total: 1570,
      usage: 16,
    })
    expect(metrics.context!.message.id).toBe("a1")
  })

  it.each([
    ["all assistant messages without tokens", [assistant("a", { tokens: tokens(0) })], undefined],
    ["no assistant messages", [{ id: "u", role: "user" } as MetricsMessage], undefined],
  ])("has no context with %s", (_name, messages, expected) => {
    expect(getSessionContextMetrics(messages, providers).context).toBe(expected)
  })

  it.each([
    ["a limit of 0", { modelID: "open" }, "Open"],
    ["an unknown model", { modelID: "ghost" }, "ghost"],
    ["an unknown provider", { providerID: "elsewhere" }, "standard"],
  ])("treats %s as an unknown limit, never a division", (_name, change, modelLabel) => {
    const context = getSessionContextMetrics([assistant("a", { tokens: tokens(500), ...change })], providers).context!
    expect(context.limit).toBeUndefined()
    expect(context.usage).toBeNull()
    expect(context.modelLabel).toBe(modelLabel)
  })
})

describe("contextBreakdown", () => {
  const chars = (system: number, user: number, assistant: number, tool: number) => ({
    system: system * 4,
    user: user * 4,
    assistant: assistant * 4,
    tool: tool * 4,
  })

  it("leaves the rest of the input to other", () => {
    const segments = contextBreakdown(1000, chars(100, 200, 300, 100))!
    expect(segments.map((segment) => [segment.key, segment.tokens, segment.label])).toEqual([
      ["system", 100, "10%"],
      ["user", 200, "20%"],
      ["assistant", 300, "30%"],
      ["tool", 100, "10%"],
      ["other", 300, "30%"],
    ])
  })

  it("scales estimates that exceed the input down, rounding down, and leaves out empty segments", () => {
    const segments = contextBreakdown(100, chars(51, 49, 0, 100))!
    expect(segments.map((segment) => [segment.key, segment.tokens])).toEqual([
      ["system", 25],
      ["user", 24],
      ["tool", 50],
      ["other", 1],
    ])
  })

  it("has no breakdown without input tokens", () => {
    expect(contextBreakdown(0, chars(1, 1, 1, 1))).toBeUndefined()
  })

  it("counts a pending tool call's keys and raw text: 72 characters, 18 tokens", () => {
    const counts = characterCounts({
      systemPrompt: "sys",
      messages: [
        { id: "u", role: "user" },
        { id: "a", role: "assistant" },
      ],
      parts: (id) =>
        id === "u"
          ? [
              { type: "text", text: "hello" },
              { type: "file", source: { text: { value: "12345678" } } },
              { type: "agent", source: { value: "ab" } },
              { type: "file" },
            ]
          : [
              { type: "reasoning", text: "think" },
              { type: "tool", state: { status: "pending", input: { a: 1, b: 2 }, raw: "x".repeat(40) } },
              { type: "tool", state: { status: "completed", input: {}, output: "done" } },
              { type: "tool", state: { status: "error", input: {}, error: "no" } },
            ],
    })
    expect(counts).toEqual({ system: 3, user: 15, assistant: 5, tool: 72 + 4 + 2 })
    expect(contextBreakdown(1000, { system: 0, user: 0, assistant: 0, tool: 72 })![0]).toMatchObject({ key: "tool", tokens: 18 })
  })
})
