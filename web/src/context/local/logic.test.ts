import { describe, expect, it } from "vitest"
import type { Agent, Provider } from "../../sdk"
import type { ModelKey } from "../models/logic"
import { defaultModel, isValidKey, moveAgent, nextVariant, parseConfiguredModel, type ProviderLists, selectableAgents } from "./logic"

const agent = (name: string, extra: Partial<Agent> = {}): Agent => ({ name, mode: "primary", ...extra })

describe("agents", () => {
  const agents = selectableAgents([
    agent("build"),
    agent("general", { mode: "subagent" }),
    agent("plan"),
    agent("secret", { hidden: true }),
    agent("any", { mode: "all" }),
  ])

  it("lists primary agents in the server's order", () => {
    expect(agents.map((a) => a.name)).toEqual(["build", "plan", "any"])
  })

  it.each([
    { current: "any", step: 1, next: "build" },
    { current: "build", step: -1, next: "any" },
    { current: "build", step: 1, next: "plan" },
    { current: "gone", step: 1, next: "build" },
    { current: undefined, step: -1, next: "any" },
  ])("$current moved by $step → $next", ({ current, step, next }) => {
    expect(moveAgent(agents, current, step)?.name).toBe(next)
  })

  it("moves nowhere in an empty list", () => expect(moveAgent([], "build", 1)).toBeUndefined())
})

describe("configured model", () => {
  it.each([
    ["quillmark/quill-standard", { providerID: "quillmark", modelID: "quill-standard" }],
    ["openrouter/moonshotai/kimi-k2.5", { providerID: "openrouter", modelID: "moonshotai/kimi-k2.5" }],
    ["quillmark", undefined],
    ["/model", undefined],
    ["quillmark/", undefined],
    [42, undefined],
  ])("%s → %o", (value, key) => expect(parseConfiguredModel(value)).toEqual(key))
})

describe("default model", () => {
  const quill: Provider = { id: "quillmark", name: "Quillmark", models: { fast: { id: "fast", name: "Fast" }, std: { id: "std", name: "Std" } } }
  const stub: Provider = { id: "stubcloud", name: "Stub", models: { pro: { id: "pro", name: "Pro" } } }
  const providers: ProviderLists = { all: [quill, stub], connected: [quill], default: { quillmark: "std" } }
  const key = (providerID: string, modelID: string): ModelKey => ({ providerID, modelID })

  it.each([
    { name: "the configured model", configured: "quillmark/fast", recent: [], expected: key("quillmark", "fast") },
    {
      name: "past a disconnected configured provider to the first valid recent model",
      configured: "stubcloud/pro",
      recent: [key("quillmark", "gone"), key("quillmark", "fast")],
      expected: key("quillmark", "fast"),
    },
    { name: "the provider's default", configured: undefined, recent: [], expected: key("quillmark", "std") },
  ])("picks $name", ({ configured, recent, expected }) => {
    expect(defaultModel({ configured, recent, providers })).toEqual(expected)
  })

  it("takes the first model when the provider names no usable default", () => {
    expect(defaultModel({ configured: undefined, recent: [], providers: { ...providers, default: { quillmark: "nope" } } })).toEqual(
      key("quillmark", "fast"),
    )
  })

  it("finds nothing without a connected provider", () => {
    expect(defaultModel({ configured: "quillmark/fast", recent: [], providers: { ...providers, connected: [] } })).toBeUndefined()
    expect(isValidKey(key("stubcloud", "pro"), providers)).toBe(false)
  })
})

describe("variant cycle", () => {
  it("goes none, low, high, none", () => {
    const seen: (string | undefined)[] = []
    let current: string | undefined
    for (let i = 0; i < 3; i++) {
      const next = nextVariant(["low", "high"], current)
      if (next === null) break
      current = next
      seen.push(current)
    }
    expect(seen).toEqual(["low", "high", undefined])
  })

  it("clears a variant that is no longer offered and does nothing without variants", () => {
    expect(nextVariant(["low", "high"], "max")).toBeUndefined()
    expect(nextVariant([], "low")).toBeNull()
  })
})
