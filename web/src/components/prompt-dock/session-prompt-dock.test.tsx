import { translateUi } from "@larkspan/ui/i18n/translate"
import { cleanup, fireEvent, render } from "@solidjs/testing-library"
import { createSignal } from "solid-js"
import { afterEach, describe, expect, it, vi } from "vitest"
import type { PermissionRequest, QuestionRequest } from "../../sdk"
import { SessionPromptDock } from "./session-prompt-dock"
import type { SessionPromptDockProps } from "./types"

const { client } = vi.hoisted(() => ({
  client: { question: { reply: vi.fn(() => new Promise(() => undefined)), reject: vi.fn() } },
}))
vi.mock("../../context/sdk", () => ({ useSDK: () => ({ client, directory: "/a/app" }) }))
// The editor has its own tests and needs the whole route around it; the dock only places it.
vi.mock("../prompt/prompt-input", () => ({
  PromptInput: () => <div data-component="prompt-input" contentEditable />,
}))

afterEach(() => {
  cleanup()
  client.question.reply.mockClear()
})

const texts: Record<string, string> = {
  "notification.permission.title": "Permission required",
  "settings.permissions.tool.doom_loop.title": "Doom Loop",
  "settings.permissions.tool.doom_loop.description": "Detect repeated tool calls with identical input",
  "prompt.loading": "Loading prompt...",
}
const t = (key: string, params?: Record<string, string | number>) => texts[key] ?? translateUi(key, params)

const question = (id: string, label: string): QuestionRequest => ({
  id,
  sessionID: "ses_1",
  questions: [{ header: "H", question: "Q?", options: [{ label, description: "" }] }],
})
const permission = (name: string): PermissionRequest => ({
  id: "per_1",
  sessionID: "ses_1",
  permission: name,
  patterns: ["src/*.ts", "README.md"],
  metadata: {},
})

function mount(overrides: Partial<SessionPromptDockProps>) {
  const [props, setProps] = createSignal<Partial<SessionPromptDockProps>>(overrides)
  const onDecide = vi.fn()
  const view = render(() => (
    <SessionPromptDock
      centered={false}
      questionRequest={props().questionRequest}
      permissionRequest={props().permissionRequest}
      blocked={!!(props().questionRequest || props().permissionRequest)}
      responding={props().responding ?? false}
      onDecide={onDecide}
      promptReady={props().promptReady ?? true}
      handoffPrompt={props().handoffPrompt ?? ""}
      inputRef={() => undefined}
      onSubmit={() => undefined}
      setPromptDockRef={() => undefined}
      t={t}
    />
  ))
  const q = (selector: string) => view.container.querySelector<HTMLElement>(selector)
  const rows = () => [...view.container.querySelectorAll<HTMLElement>("[data-component=tool-part-wrapper]")]
  return { view, q, rows, setProps, onDecide }
}

describe("SessionPromptDock", () => {
  it("shows a pending question above a pending permission, and no editor", () => {
    const dock = mount({ questionRequest: question("que_1", "A"), permissionRequest: permission("edit") })
    expect(dock.rows().map((row) => (row.hasAttribute("data-question") ? "question" : "permission"))).toEqual(["question", "permission"])
    expect(dock.rows()[0]!.querySelector("[data-slot=basic-tool-tool-subtitle]")!.textContent).toBe("1 question")
    expect(dock.q("[data-component=prompt-input]")).toBeNull()
  })

  it.each([
    ["doom_loop", "Doom Loop", true],
    ["bash", "bash", false],
  ])("names the permission %s", (name, subtitle, described) => {
    const dock = mount({ permissionRequest: permission(name) })
    expect(dock.q("[data-slot=basic-tool-tool-subtitle]")!.textContent).toBe(subtitle)
    expect([...dock.view.container.querySelectorAll("code")].map((el) => el.textContent)).toEqual(["src/*.ts", "README.md"])
    expect(dock.q("[data-slot=permission-description]") !== null).toBe(described)
  })

  it("answers the permission through onDecide, with the buttons disabled while responding", () => {
    const dock = mount({ permissionRequest: permission("edit") })
    const buttons = () => [...dock.view.container.querySelectorAll<HTMLButtonElement>("[data-slot=permission-actions] button")]
    fireEvent.click(buttons()[0]!)
    fireEvent.click(buttons()[2]!)
    expect(dock.onDecide.mock.calls).toEqual([["reject"], ["once"]])
    dock.setProps({ permissionRequest: permission("edit"), responding: true })
    expect(buttons().every((button) => button.disabled)).toBe(true)
  })

  it("builds a new form for a new request and gives back the editor when none waits", () => {
    const dock = mount({ questionRequest: question("que_1", "First") })
    fireEvent.click(dock.q("[data-slot=question-option]")!)
    expect(client.question.reply).toHaveBeenCalledWith({ requestID: "que_1", answers: [["First"]] })
    expect((dock.q("[data-slot=question-option]") as HTMLButtonElement).disabled).toBe(true)
    dock.setProps({ questionRequest: question("que_2", "Second") })
    const option = dock.q("[data-slot=question-option]") as HTMLButtonElement
    expect(option.textContent).toBe("Second")
    expect(option.disabled).toBe(false)
    dock.setProps({})
    expect(dock.q("[data-component=prompt-input]")).not.toBeNull()
  })

  it.each([
    ["the handoff preview", "fix the bug", "fix the bug"],
    ["the loading text", "", "Loading prompt..."],
  ])("shows %s until the prompt is ready", (_name, handoffPrompt, shown) => {
    const dock = mount({ promptReady: false, handoffPrompt })
    expect(dock.q("[data-component=prompt-input]")).toBeNull()
    expect(dock.q("[data-slot=session-prompt-dock-handoff]")!.textContent).toBe(shown)
  })
})
