import { describe, expect, it } from "vitest"
import { createHistoryCommands } from "./history-commands"

type Message = { id: string; text: string }
const A = { id: "msg_a", text: "first" }
const B = { id: "msg_b", text: "second" }
const C = { id: "msg_c", text: "third" }

/**
 * A session of three prompts over a fake server that keeps the revert point the way the real one
 * does, recording every request.
 */
function setup(options: { status?: string; fail?: Partial<Record<string, unknown>>; model?: boolean } = {}) {
  const calls: string[] = []
  const toasts: Array<{ title: string; description: string }> = []
  const state = {
    revert: undefined as string | undefined,
    prompt: undefined as string | undefined,
    active: "unset" as string | undefined,
  }
  const answer = (name: string, apply: () => void) => {
    calls.push(name)
    if (options.fail?.[name] !== undefined) return Promise.reject(options.fail[name])
    apply()
    return Promise.resolve({})
  }
  const history = createHistoryCommands<Message, string>({
    client: () => ({
      session: {
        abort: () => answer("abort", () => undefined),
        revert: (args) => answer(`revert ${args.messageID}`, () => (state.revert = args.messageID)),
        unrevert: () => answer("unrevert", () => (state.revert = undefined)),
        summarize: (args) => answer(`summarize ${args.providerID}/${args.modelID}`, () => undefined),
      },
    }),
    sessionID: () => "ses_1",
    status: () => options.status ?? "idle",
    userMessages: () => [A, B, C],
    revertPoint: () => state.revert,
    promptOf: (message) => message.text,
    setPrompt: (prompt) => (state.prompt = prompt),
    resetPrompt: () => (state.prompt = ""),
    setActiveMessage: (message) => (state.active = message?.id),
    model: () => (options.model === false ? undefined : { id: "quick", providerID: "larkspan" }),
    toast: (toast) => toasts.push(toast),
    t: (key) => ({ "common.requestFailed": "Request failed" })[key as string] ?? key,
  })
  return { history, calls, toasts, state }
}

describe("undo and redo", () => {
  it("takes back C then B, returning each prompt to the editor, then gives them back one by one", async () => {
    const { history, calls, state } = setup()
    await history.undo()
    expect(state).toEqual({ revert: "msg_c", prompt: "third", active: "msg_b" })
    await history.undo()
    expect(state).toEqual({ revert: "msg_b", prompt: "second", active: "msg_a" })
    await history.redo()
    expect(state).toMatchObject({ revert: "msg_c", active: "msg_b" })
    await history.redo()
    expect(state).toEqual({ revert: undefined, prompt: "", active: "msg_c" })
    expect(calls).toEqual(["revert msg_c", "revert msg_b", "revert msg_c", "unrevert"])
    await history.redo()
    expect(calls).toHaveLength(4)
  })

  it("undoing the first prompt leaves no active message", async () => {
    const { history, state } = setup()
    for (let step = 0; step < 3; step++) await history.undo()
    expect(state).toEqual({ revert: "msg_a", prompt: "first", active: undefined })
    await history.undo()
    expect(state.revert).toBe("msg_a")
  })

  it.each([
    { name: "stops the agent first while it works", fail: {} },
    { name: "goes on when stopping fails", fail: { abort: new Error("gone") } },
  ])("$name", async ({ fail }) => {
    const { history, calls, toasts } = setup({ status: "busy", fail })
    await history.undo()
    expect(calls).toEqual(["abort", "revert msg_c"])
    expect(toasts).toEqual([])
  })

  it.each([
    { name: "undo", run: (h: ReturnType<typeof setup>["history"]) => h.undo(), fails: "revert msg_c", revert: undefined },
    { name: "redo", run: (h: ReturnType<typeof setup>["history"]) => h.redo(), fails: "unrevert", revert: "msg_c" },
  ])("a failed $name shows the server's message and changes nothing", async ({ run, fails, revert }) => {
    const { history, toasts, state } = setup({ fail: { [fails]: { data: { message: "Session is locked" } } } })
    state.revert = revert
    await expect(run(history)).resolves.toBeUndefined()
    expect(toasts).toEqual([{ variant: "error", title: "Request failed", description: "Session is locked" }])
    expect(state).toEqual({ revert, prompt: undefined, active: "unset" })
  })
})

describe("compact", () => {
  it("summarises with the current model", async () => {
    const { history, calls } = setup()
    await history.compact()
    expect(calls).toEqual(["summarize larkspan/quick"])
  })

  it("asks for a model when none is chosen, sending nothing", async () => {
    const { history, calls, toasts } = setup({ model: false })
    await history.compact()
    expect(calls).toEqual([])
    expect(toasts.map((toast) => toast.title)).toEqual(["toast.model.none.title"])
  })

  it("shows a failed summary with the fallback text", async () => {
    const { history, toasts } = setup({ fail: { "summarize larkspan/quick": {} } })
    await history.compact()
    expect(toasts).toEqual([{ variant: "error", title: "Request failed", description: "Request failed" }])
  })
})
