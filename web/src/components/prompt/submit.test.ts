import { createRoot } from "solid-js"
import { afterEach, describe, expect, it, vi } from "vitest"
import { createWorktreeReadiness } from "../../context/global-sync/worktree-readiness"
import type { Persist } from "../../context/file/view"
import { createPromptSession, type PromptSession } from "../../context/prompt/session"
import type { PromptPart } from "../../context/prompt/types"
import { createIdGenerator } from "./ids"
import { createPromptSubmit, type PromptMode, type SubmitDeps } from "./submit"
import type { PendingWait } from "./worktree-wait"

const memory: Persist = ((_target, record) => [record[0], record[1], Promise.resolve(null), () => true]) as Persist
const text = (content: string): PromptPart[] => [{ type: "text", content, start: 0, end: content.length }]
const contentOf = (session: PromptSession) => session.current().map((part) => (part.type === "image" ? "" : part.content)).join("")
const flush = () => new Promise((resolve) => setTimeout(resolve, 0))

const disposers: Array<() => void> = []
afterEach(() => disposers.splice(0).forEach((dispose) => dispose()))

function setup(
  options: { sessionID?: string | undefined; mode?: PromptMode; working?: boolean; commands?: string[]; deps?: Partial<SubmitDeps> } = {},
) {
  const sessionID = "sessionID" in options ? options.sessionID : "ses_1"
  const { sessions, dispose } = createRoot((dispose) => ({
    sessions: { page: createPromptSession("ZGly", sessionID, memory), other: createPromptSession("ZGly", "ses_new", memory) },
    dispose,
  }))
  disposers.push(dispose)
  const state = { route: sessionID, onScreen: sessions.page, mode: options.mode ?? "normal", confirmed: false }
  const calls = {
    toasts: [] as Array<{ title: string; description?: string }>,
    added: [] as Array<{ sessionID: string; message: { id: string }; parts: Array<{ id: string }> }>,
    removed: [] as Array<{ sessionID: string; messageID: string }>,
    status: [] as Array<[string, string]>,
    navigated: [] as string[],
    handoff: [] as string[],
    history: [] as Array<[string, PromptMode]>,
  }
  const client = {
    session: {
      create: vi.fn(async () => ({ data: { id: "ses_new" } })),
      prompt: vi.fn(async (_: object) => ({ data: {} })),
      command: vi.fn(async (_: object) => ({ data: {} })),
      shell: vi.fn(async (_: object) => ({ data: {} })),
      abort: vi.fn(async () => ({ data: true })),
    },
  }
  const readiness = createWorktreeReadiness()
  const waits = new Map<string, PendingWait>()
  const deps: SubmitDeps = {
    t: (key) => key,
    toast: (toast) => void calls.toasts.push({ title: toast.title, description: toast.description }),
    client: () => client as never,
    directory: () => "/repo",
    routeDir: () => "ZGly",
    sessionID: () => state.route,
    promptSession: () => state.onScreen,
    agent: () => "build",
    model: () => ({ providerID: "p", modelID: "m" }),
    variant: () => undefined,
    commands: () => (options.commands ?? []).map((name) => ({ name })),
    optimistic: { add: (input) => void calls.added.push(input as never), remove: (input) => void calls.removed.push(input) },
    setStatus: (id, status) => void calls.status.push([id, status.type]),
    readiness,
    navigate(href) {
      calls.navigated.push(href)
      state.route = "ses_new"
      state.onScreen = sessions.other
    },
    handoffTabs: (dir, id) => void calls.handoff.push(`${dir}/${id}`),
    watchConfirmation: () => ({ confirmed: () => state.confirmed, dispose: () => undefined }),
    generateID: createIdGenerator(() => 1_700_000_000_000),
    now: () => 42,
    frame: (run) => run(),
    waits,
    worktreeTimeoutMs: 50,
    ...options.deps,
  }
  const submit = createPromptSubmit(deps, {
    info: () => (state.route ? ({ id: state.route } as never) : undefined),
    mode: () => state.mode,
    setMode: (mode) => (state.mode = mode),
    setPopover: () => undefined,
    working: () => options.working ?? false,
    addToHistory: (prompt, mode) => void calls.history.push([prompt.map((part) => (part.type === "image" ? "" : part.content)).join(""), mode]),
    resetHistoryNavigation: () => undefined,
    focusEnd: () => undefined,
  })
  return { submit, sessions, state, calls, client, readiness, waits }
}

describe("handleSubmit routing", () => {
  it("sends a prompt with a fresh message id before its parts' ids, after adding the optimistic turn", async () => {
    const { submit, sessions, calls, client } = setup()
    sessions.page.set(text("hello"))
    await submit.handleSubmit()
    const [sent] = client.session.prompt.mock.calls[0]! as [{ messageID: string; parts: Array<{ id: string }>; model: object; agent: string }]
    expect(sent).toMatchObject({ sessionID: "ses_1", agent: "build", model: { providerID: "p", modelID: "m" } })
    expect(sent.parts.every((part) => part.id > sent.messageID)).toBe(true)
    expect(calls.added[0]).toMatchObject({ sessionID: "ses_1", message: { id: sent.messageID, role: "user", time: { created: 42 } } })
    expect(calls.history).toEqual([["hello", "normal"]])
    expect(contentOf(sessions.page)).toBe("")
  })

  it("shows the turn and clears the prompt at once, and sends only once that frame has been painted", async () => {
    let painted!: () => void
    const { submit, sessions, calls, client } = setup({ deps: { afterPaint: () => new Promise<void>((resolve) => (painted = () => resolve())) } })
    sessions.page.set(text("hello"))
    const sending = submit.handleSubmit()
    expect(calls.added).toHaveLength(1)
    expect(contentOf(sessions.page)).toBe("")
    await flush()
    expect(client.session.prompt).not.toHaveBeenCalled()
    painted()
    await sending
    expect(client.session.prompt).toHaveBeenCalledTimes(1)
  })

  it.each([
    ["a known command with no arguments", "/init", ["init"], "command", { command: "init", arguments: "", model: "p/m" }],
    ["a known command with arguments", "/init fast please", ["init"], "command", { command: "init", arguments: "fast please" }],
    ["an unknown command", "/nope x", ["init"], "prompt", {}],
  ] as const)("sends %s as a %s", async (_, typed, commands, route, body) => {
    const { submit, sessions, client } = setup({ commands: [...commands] })
    sessions.page.set(text(typed))
    await submit.handleSubmit()
    const called = client.session[route]
    expect(called).toHaveBeenCalledTimes(1)
    expect(called.mock.calls[0]![0]).toMatchObject(body)
  })

  it("sends shell mode's text as a shell command, records it in the shell history and returns to normal mode", async () => {
    const { submit, sessions, client, calls, state } = setup({ mode: "shell" })
    sessions.page.set(text("ls -la"))
    await submit.handleSubmit()
    expect(client.session.shell.mock.calls[0]![0]).toMatchObject({ sessionID: "ses_1", command: "ls -la", agent: "build" })
    expect(calls.history).toEqual([["ls -la", "shell"]])
    expect(state.mode).toBe("normal")
  })

  it("a blank prompt stops a working session and otherwise does nothing", async () => {
    const working = setup({ working: true })
    working.sessions.page.set(text("   "))
    await working.submit.handleSubmit()
    expect(working.client.session.abort).toHaveBeenCalledWith({ sessionID: "ses_1" })
    const idle = setup()
    await idle.submit.handleSubmit()
    expect(Object.values(idle.client.session).every((call) => call.mock.calls.length === 0)).toBe(true)
  })
})

describe("handleSubmit failures", () => {
  it.each([
    ["shell", "shell" as const, "ls", "prompt.toast.shellSendFailed.title"],
    ["command", "normal" as const, "/init x", "prompt.toast.commandSendFailed.title"],
    ["prompt", "normal" as const, "hello", "prompt.toast.promptSendFailed.title"],
  ])("a failed %s toasts the server's message and restores the prompt in its mode", async (route, mode, typed, title) => {
    const { submit, sessions, client, calls, state } = setup({ mode, commands: ["init"] })
    client.session[route as "shell" | "command" | "prompt"].mockRejectedValueOnce({ data: { message: "boom" } })
    sessions.page.set(text(typed))
    sessions.page.context.add({ type: "file", path: "a.ts", comment: "look" })
    await submit.handleSubmit()
    expect(calls.toasts).toEqual([{ title, description: "boom" }])
    expect(contentOf(sessions.page)).toBe(typed)
    expect(sessions.page.cursor()).toBe(typed.length)
    expect(state.mode).toBe(mode)
    expect(sessions.page.context.items().map((item) => item.comment)).toEqual(["look"])
    if (route === "prompt") expect(calls.removed).toEqual([{ sessionID: "ses_1", messageID: calls.added[0]!.message.id }])
  })

  it("sends comment items once, keeps items without comments, and falls back to 'Request failed'", async () => {
    const { submit, sessions, client, calls } = setup()
    sessions.page.set(text("hi"))
    sessions.page.context.add({ type: "file", path: "plain.ts" })
    sessions.page.context.add({ type: "file", path: "a.ts", comment: "note" })
    await submit.handleSubmit()
    expect(sessions.page.context.items().map((item) => item.path)).toEqual(["plain.ts"])
    client.session.prompt.mockRejectedValueOnce(undefined)
    sessions.page.set(text("again"))
    await submit.handleSubmit()
    expect(calls.toasts.at(-1)).toEqual({ title: "prompt.toast.promptSendFailed.title", description: "common.requestFailed" })
  })

  it("after the server confirmed the message, a failure only toasts: the turn stays and nothing comes back", async () => {
    const { submit, sessions, client, calls, state } = setup()
    client.session.prompt.mockImplementationOnce(async () => {
      state.confirmed = true
      throw new Error("connection closed")
    })
    sessions.page.set(text("hello"))
    await submit.handleSubmit()
    expect(calls.toasts).toEqual([{ title: "prompt.toast.promptSendFailed.title", description: "connection closed" }])
    expect(calls.removed).toEqual([])
    expect(contentOf(sessions.page)).toBe("")
  })

  it("does not overwrite a prompt the user started while the send failed", async () => {
    const { submit, sessions, client } = setup()
    let fail!: (error: unknown) => void
    client.session.prompt.mockImplementationOnce(() => new Promise((_, reject) => (fail = reject)))
    sessions.page.set(text("first"))
    const sending = submit.handleSubmit()
    await flush()
    sessions.page.set(text("second"))
    fail(new Error("x"))
    await sending
    expect(contentOf(sessions.page)).toBe("second")
  })

  it("asks for an agent and model before anything is cleared", async () => {
    const { submit, sessions, client, calls } = setup({ deps: { model: () => undefined } })
    sessions.page.set(text("hi"))
    await submit.handleSubmit()
    expect(calls.toasts).toEqual([{ title: "prompt.toast.modelAgentRequired.title", description: "prompt.toast.modelAgentRequired.description" }])
    expect(contentOf(sessions.page)).toBe("hi")
    expect(client.session.prompt).not.toHaveBeenCalled()
  })
})

describe("the new-session view", () => {
  it("creates the session, hands over the tabs, navigates, and clears the prompt it was written in", async () => {
    const { submit, sessions, client, calls } = setup({ sessionID: undefined })
    sessions.page.set(text("start"))
    sessions.other.set(text("draft of the new session"))
    await submit.handleSubmit()
    expect(calls.handoff).toEqual(["ZGly/ses_new"])
    expect(calls.navigated).toEqual(["/ZGly/session/ses_new"])
    expect(client.session.prompt.mock.calls[0]![0]).toMatchObject({ sessionID: "ses_new" })
    expect(contentOf(sessions.page)).toBe("")
    expect(contentOf(sessions.other)).toBe("draft of the new session")
  })

  it("a failed creation toasts twice and keeps the prompt", async () => {
    const { submit, sessions, client, calls } = setup({ sessionID: undefined })
    client.session.create.mockRejectedValueOnce({ data: { message: "disk full" } })
    sessions.page.set(text("start"))
    await submit.handleSubmit()
    expect(calls.toasts).toEqual([
      { title: "prompt.toast.sessionCreateFailed.title", description: "disk full" },
      { title: "prompt.toast.promptSendFailed.title", description: "prompt.toast.promptSendFailed.description" },
    ])
    expect(contentOf(sessions.page)).toBe("start")
  })
})

describe("waiting for a new worktree", () => {
  it("marks the session busy, sends once the worktree is ready", async () => {
    const { submit, sessions, client, calls, readiness } = setup()
    readiness.pending("/repo")
    sessions.page.set(text("go"))
    const sending = submit.handleSubmit()
    await flush()
    expect(calls.status).toEqual([["ses_1", "busy"]])
    expect(client.session.prompt).not.toHaveBeenCalled()
    readiness.ready("/repo")
    await sending
    expect(client.session.prompt).toHaveBeenCalledTimes(1)
  })

  it("Stop during the wait removes the turn, puts the prompt back and sends nothing", async () => {
    const { submit, sessions, client, calls, readiness, waits } = setup()
    readiness.pending("/repo")
    sessions.page.set(text("go"))
    const sending = submit.handleSubmit()
    await flush()
    submit.abort()
    await sending
    expect(client.session.prompt).not.toHaveBeenCalled()
    expect(client.session.abort).not.toHaveBeenCalled()
    expect(calls.status).toEqual([["ses_1", "busy"], ["ses_1", "idle"]])
    expect(calls.removed).toHaveLength(1)
    expect(contentOf(sessions.page)).toBe("go")
    expect(waits.size).toBe(0)
  })

  it("refuses a second send during the wait, so that Stop still reaches the first", async () => {
    const { submit, sessions, client, calls, readiness, waits } = setup()
    readiness.pending("/repo")
    sessions.page.set(text("first"))
    const sending = submit.handleSubmit()
    await flush()
    sessions.page.set(text("second"))
    await submit.handleSubmit()
    expect(calls.toasts).toEqual([{ title: "prompt.toast.promptSendFailed.title", description: "workspace.error.stillPreparing" }])
    expect(contentOf(sessions.page)).toBe("second")
    expect(waits.size).toBe(1)
    submit.abort()
    await sending
    expect(client.session.prompt).not.toHaveBeenCalled()
  })

  it.each([
    ["fails", (r: ReturnType<typeof createWorktreeReadiness>) => r.failed("/repo", "checkout failed"), "checkout failed"],
    ["never gets ready", () => undefined, "workspace.error.stillPreparing"],
  ])("a worktree that %s fails the send with its message", async (_, settle, message) => {
    const { submit, sessions, calls, readiness } = setup()
    readiness.pending("/repo")
    sessions.page.set(text("go"))
    const sending = submit.handleSubmit()
    await flush()
    settle(readiness)
    await sending
    expect(calls.toasts).toEqual([{ title: "prompt.toast.promptSendFailed.title", description: message }])
    expect(calls.status.at(-1)).toEqual(["ses_1", "idle"])
    expect(contentOf(sessions.page)).toBe("go")
  })
})
