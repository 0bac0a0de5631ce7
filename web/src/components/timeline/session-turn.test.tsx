import { MarkedProvider } from "@larkspan/ui/markdown"
import { cleanup, render } from "@solidjs/testing-library"
import { createStore } from "solid-js/store"
import { afterEach, describe, expect, it, vi } from "vitest"
import { type DirectoryStore, initialDirectoryStore } from "../../context/global-sync/types"
import type { AssistantMessage, Part, UserMessage } from "../../sdk"
import { stepParts } from "./assistant-message-item"
import { DataProvider } from "./data"
import { RESPONSE_FADE_MS, SessionTurn } from "./session-turn"

afterEach(cleanup)

const sid = "ses_1"
const user = (id: string, created = 1000): UserMessage => ({ id, sessionID: sid, role: "user", time: { created } })
const assistant = (id: string, parentID: string, extra: Partial<AssistantMessage> = {}): AssistantMessage => ({
  id,
  sessionID: sid,
  role: "assistant",
  parentID,
  time: { created: 1001 },
  ...extra,
})
const text = (id: string, messageID: string, value: string, synthetic?: boolean): Part => ({
  id,
  messageID,
  sessionID: sid,
  type: "text",
  text: value,
  synthetic,
})
const reasoning = (id: string, messageID: string): Part => ({ id, messageID, sessionID: sid, type: "reasoning", text: "hmm" })
const bash = (id: string, messageID: string): Part =>
  ({
    id,
    messageID,
    sessionID: sid,
    type: "tool",
    callID: `call_${id}`,
    tool: "bash",
    state: { status: "completed", input: { command: "ls" }, output: "a\nb", title: "ls", metadata: {}, time: { start: 1, end: 2 } },
  }) as Part

function mount(initial: Partial<DirectoryStore>, expanded = false) {
  const [store, setStore] = createStore<DirectoryStore>({ ...initialDirectoryStore(), ...initial })
  const view = render(() => (
    <MarkedProvider nativeParser={async (value) => `<p>${value}</p>`}>
      <DataProvider
        data={store}
        directory="/a/app"
        onPermissionRespond={() => undefined}
        onQuestionReply={() => undefined}
        onQuestionReject={() => undefined}
        onNavigateToSession={() => undefined}
      >
        <SessionTurn sessionID={sid} messageID="msg_1" stepsExpanded={expanded} onStepsExpandedToggle={() => undefined} />
      </DataProvider>
    </MarkedProvider>
  ))
  const q = (selector: string) => view.container.querySelector<HTMLElement>(selector)
  return { setStore, q, view }
}

describe("stepParts", () => {
  const parts = [reasoning("prt_1", "msg_2"), bash("prt_2", "msg_2"), text("prt_3", "msg_2", "answer")]
  const ids = (options: Parameters<typeof stepParts>[1]) => stepParts(parts, options).map((p) => p.id)

  it("keeps reasoning and the response while working, and lets both go when the turn ends", () => {
    expect(ids({ messageID: "msg_2", working: true, responsePartID: "prt_3", hidden: [] })).toEqual(["prt_1", "prt_2", "prt_3"])
    expect(ids({ messageID: "msg_2", working: false, responsePartID: "prt_3", hidden: [] })).toEqual(["prt_2"])
  })

  it("leaves out a call that the prompt dock shows, matched on message and call", () => {
    const hidden = [{ messageID: "msg_2", callID: "call_prt_2" }]
    expect(ids({ messageID: "msg_2", working: true, hidden })).toEqual(["prt_1", "prt_3"])
    expect(ids({ messageID: "msg_9", working: true, hidden })).toEqual(["prt_1", "prt_2", "prt_3"])
  })
})

describe("SessionTurn", () => {
  it("draws nothing for an unknown id or an assistant id", () => {
    const { q } = mount({ message: { [sid]: [assistant("msg_1", "msg_0")] } })
    expect(q("[data-slot=session-turn-message-container]")).toBeNull()
  })

  it("moves the response out of the steps into the Response section when work ends", async () => {
    const { setStore, q } = mount(
      {
        message: { [sid]: [user("msg_1"), assistant("msg_2", "msg_1")] },
        part: {
          msg_1: [text("prt_0", "msg_1", "Look around")],
          msg_2: [reasoning("prt_1", "msg_2"), bash("prt_2", "msg_2"), text("prt_3", "msg_2", "All done")],
        },
        session_status: { [sid]: { type: "busy" } },
      },
      true,
    )
    const steps = () => q("[data-slot=session-turn-collapsible-content-inner]")!
    expect(steps().getAttribute("aria-hidden")).toBe("true")
    expect(steps().querySelector("[data-component=reasoning-part]")).not.toBeNull()
    expect(q("[data-slot=session-turn-summary-section]")).toBeNull()
    expect(q("[data-slot=session-turn-status-text]")!.textContent).toBe("Gathering thoughts")

    setStore("session_status", sid, { type: "idle" })
    expect(steps().querySelector("[data-component=reasoning-part]")).toBeNull()
    expect(steps().querySelector("[data-component=text-part]")).toBeNull()
    expect(q("[data-slot=session-turn-summary-title]")!.textContent).toBe("Response")
    await vi.waitFor(() => expect(q("[data-slot=session-turn-markdown]")!.textContent).toBe("All done"))
    expect(q("[aria-live=polite]")!.textContent).toBe("All done")
  })

  it("fades in a response that arrives while the turn is drawn, once, and shows one drawn finished at once", () => {
    vi.useFakeTimers()
    try {
      const answered = (status: "busy" | "idle"): Partial<DirectoryStore> => ({
        message: { [sid]: [user("msg_1"), assistant("msg_2", "msg_1")] },
        part: { msg_1: [text("prt_0", "msg_1", "Look around")], msg_2: [text("prt_3", "msg_2", "All done")] },
        session_status: { [sid]: { type: status } },
      })
      const live = mount(answered("busy"))
      live.setStore("session_status", sid, { type: "idle" })
      const faded = () => live.q("[data-slot=session-turn-markdown]")!.hasAttribute("data-fade")
      expect(faded()).toBe(true)
      vi.advanceTimersByTime(RESPONSE_FADE_MS)
      expect(faded()).toBe(false)
      cleanup()

      const drawn = mount(answered("idle"))
      expect(drawn.q("[data-slot=session-turn-markdown]")!.hasAttribute("data-fade")).toBe(false)
    } finally {
      vi.useRealTimers()
    }
  })

  it("draws a shell command turn as its bash call alone, opened", () => {
    const { q } = mount({
      message: { [sid]: [user("msg_1"), assistant("msg_2", "msg_1")] },
      part: { msg_1: [text("prt_0", "msg_1", "ls", true)], msg_2: [bash("prt_1", "msg_2")] },
    })
    const call = q("[data-component=tool-part-wrapper]") as HTMLElement
    expect(call.dataset.tool).toBe("bash")
    expect(call.querySelector("[data-component=basic-tool]")!.hasAttribute("data-open")).toBe(true)
    expect(q("[data-component=user-message]")).toBeNull()
    expect(q("[data-slot=session-turn-sticky]")).toBeNull()
  })

  it("shows an unwrapped error card while the steps are collapsed", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined)
    const error = { name: "APIError", data: { message: 'Error: {"error":{"type":"overloaded","message":"busy"}}' } }
    const { q } = mount({
      message: { [sid]: [user("msg_1"), assistant("msg_2", "msg_1", { error })] },
      part: { msg_1: [text("prt_0", "msg_1", "go")], msg_2: [bash("prt_1", "msg_2")] },
    })
    expect(q(".error-card")!.textContent).toBe("overloaded: busy")
    expect(warn).toHaveBeenCalledWith("[session-turn] assistant-error", expect.objectContaining({ parsed: "overloaded: busy" }))
    warn.mockRestore()
  })

  it("shows the retry line on the newest turn while the session retries", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined)
    const { q } = mount({
      message: { [sid]: [user("msg_1"), assistant("msg_2", "msg_1")] },
      part: { msg_1: [text("prt_0", "msg_1", "go")], msg_2: [] },
      session_status: { [sid]: { type: "retry", attempt: 2, message: "Error: {\"error\":{\"message\":\"busy\"}}", next: Date.now() + 3000 } },
    })
    expect(q("[data-slot=session-turn-retry-message]")!.textContent).toBe("busy")
    expect(q("[data-slot=session-turn-retry-seconds]")!.textContent).toBe("· retrying in 3s")
    expect(q("[data-slot=session-turn-retry-attempt]")!.textContent).toBe("(#2)")
    expect(warn).toHaveBeenCalledTimes(1)
    warn.mockRestore()
  })
})
