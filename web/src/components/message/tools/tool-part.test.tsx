import { CodeComponent, DiffComponent } from "@larkspan/ui/code/context"
import { MarkedProvider } from "@larkspan/ui/markdown"
import { cleanup, fireEvent, render } from "@solidjs/testing-library"
import type { JSX } from "solid-js"
import { createStore } from "solid-js/store"
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import { type DirectoryStore, initialDirectoryStore } from "../../../context/global-sync/types"
import type { PermissionRequest, ToolPart, ToolState } from "../../../sdk"
import { DataProvider, type PermissionReply } from "../../timeline/data"
import { ToolPartDisplay } from "./tool-part"

const { toast } = vi.hoisted(() => ({ toast: vi.fn() }))
vi.mock("@larkspan/ui/toast", () => ({ showToast: toast }))

afterEach(() => {
  cleanup()
  vi.useRealTimers()
  toast.mockReset()
})

const sid = "ses_1"
const part = (tool: string, state: Partial<ToolState> & { status: ToolState["status"] }): ToolPart =>
  ({
    id: `prt_${tool}`,
    sessionID: sid,
    messageID: "msg_2",
    type: "tool",
    callID: `call_${tool}`,
    tool,
    state: { input: {}, metadata: {}, time: { start: 1, end: 2 }, output: "", title: "", ...state },
  }) as ToolPart

const StubDiff = (props: { before: { contents: string }; after: { contents: string } }) => (
  <pre data-testid="diff">{`${props.before.contents}->${props.after.contents}`}</pre>
)
const StubCode = (props: { file: { contents: string } }) => <pre data-testid="code">{props.file.contents}</pre>

function mount(
  view: () => JSX.Element,
  respond: (input: PermissionReply) => unknown = () => undefined,
  reply: (input: { requestID: string; answers: string[][] }) => unknown = () => undefined,
) {
  const [store, setStore] = createStore<DirectoryStore>(initialDirectoryStore())
  const result = render(() => (
    <MarkedProvider nativeParser={async (text) => `<p>${text}</p>`}>
      <DiffComponent.provider component={StubDiff}>
        <CodeComponent.provider component={StubCode}>
          <DataProvider
            data={store}
            directory="/a/app"
            onPermissionRespond={respond}
            onQuestionReply={reply}
            onQuestionReject={() => undefined}
            onNavigateToSession={() => undefined}
          >
            {view()}
          </DataProvider>
        </CodeComponent.provider>
      </DiffComponent.provider>
    </MarkedProvider>
  ))
  const q = (selector: string) => result.container.querySelector<HTMLElement>(selector)
  const all = (selector: string) => [...result.container.querySelectorAll<HTMLElement>(selector)].map((el) => el.textContent)
  const open = () => fireEvent.click(q("[data-component=tool-trigger]")!)
  return { ...result, store, setStore, q, all, open }
}

describe("tool rows", () => {
  it("shows read labels only when non-zero and the loaded files only once completed, strings only", () => {
    const input = { filePath: "/a/app/src/x.ts", offset: 0, limit: 40 }
    const metadata = { loaded: ["/a/app/src/y.ts", 7] }
    const running = mount(() => <ToolPartDisplay part={part("read", { status: "running", input, metadata })} />)
    expect(running.all("[data-slot=basic-tool-tool-arg]")).toEqual(["limit=40"])
    expect(running.all("[data-slot=basic-tool-tool-subtitle]")).toEqual(["x.ts"])
    expect(running.q("[data-component=tool-loaded-file]")).toBeNull()
    cleanup()
    const done = mount(() => <ToolPartDisplay part={part("read", { status: "completed", input, metadata })} />)
    expect(done.all("[data-component=tool-loaded-file]")).toEqual(["Loaded /src/y.ts"])
  })

  it("draws an apply_patch deletion as one file, its action and minus count, without a diff", () => {
    const files = [{ type: "delete", relativePath: "notes/old.md", filePath: "/a/app/notes/old.md", before: "a\nb\n", after: "", deletions: 2 }]
    const view = mount(() => <ToolPartDisplay part={part("apply_patch", { status: "completed", metadata: { files } })} />)
    expect(view.all("[data-slot=basic-tool-tool-subtitle]")).toEqual(["1 file"])
    view.open()
    expect(view.q("[data-slot=apply-patch-file-action]")!.dataset.type).toBe("delete")
    expect(view.all("[data-slot=apply-patch-file-action]")).toEqual(["Deleted"])
    expect(view.all("[data-slot=apply-patch-deletion-count]")).toEqual(["-2"])
    expect(view.q("[data-slot=apply-patch-file-diff]")).toBeNull()
  })

  it("draws an edit without a file diff from the input's strings, with the file's errors", () => {
    const input = { filePath: "/a/app/src/x.ts", oldString: "old", newString: "new" }
    const diagnostics = { "/a/app/src/x.ts": [{ severity: 1, range: { start: { line: 2, character: 0 } }, message: "Broken" }] }
    const view = mount(() => <ToolPartDisplay part={part("edit", { status: "completed", input, metadata: { diagnostics } })} />)
    expect(view.all("[data-slot=message-part-directory]")).toEqual(["/src/"])
    view.open()
    expect(view.q("[data-testid=diff]")!.textContent).toBe("old->new")
    expect(view.all("[data-slot=diagnostic]")).toEqual(["Error [3:1] Broken"])
  })

  it("opens to-dos by default with the completed count and marks completed items", () => {
    const todos = ["completed", "pending", "completed", "in_progress", "pending"].map((status, i) => ({ content: `t${i}`, status }))
    const view = mount(() => <ToolPartDisplay part={part("todowrite", { status: "completed", metadata: { todos } })} />)
    expect(view.all("[data-slot=basic-tool-tool-subtitle]")).toEqual(["2/5"])
    expect(view.all("[data-completed=completed]")).toEqual(["t0", "t2"])
  })

  it("draws a tool without a renderer as a bare row named after it", () => {
    const view = mount(() => <ToolPartDisplay part={part("docs_lookup", { status: "completed", input: { query: "x" } })} />)
    expect(view.all("[data-slot=basic-tool-tool-title]")).toEqual(["docs_lookup"])
    expect(view.q("[data-slot=basic-tool-arrow]")).toBeNull()
  })

  it("shows an error card instead of the renderer", () => {
    const view = mount(() => <ToolPartDisplay part={part("bash", { status: "error", error: "Error: File not found: /a/app/x" })} />)
    expect(view.q("[data-component=basic-tool]")).toBeNull()
    expect(view.q("[data-component=card]:has([data-component=tool-error])")!.dataset.variant).toBe("error")
    expect(view.all("[data-slot=message-part-tool-error-title]")).toEqual(["File not found"])
    expect(view.all("[data-slot=message-part-tool-error-message]")).toEqual(["/a/app/x"])
  })
})

describe("a permission about the call", () => {
  const request: PermissionRequest = {
    id: "per_1",
    sessionID: sid,
    permission: "edit",
    patterns: ["x.ts"],
    metadata: { filediff: { path: "/a/app/x.ts", before: "b", after: "a" } },
    tool: { messageID: "msg_2", callID: "call_edit" },
  }
  const editPart = () => part("edit", { status: "running", input: { filePath: "/a/app/x.ts" } })

  beforeEach(() => {
    vi.useFakeTimers()
  })

  it("shows its buttons after 50 ms, locks the row open and draws the request's diff", () => {
    const view = mount(() => <ToolPartDisplay part={editPart()} />)
    view.setStore("permission", sid, [request])
    vi.advanceTimersByTime(49)
    expect(view.q("[data-component=permission-prompt]")).toBeNull()
    vi.advanceTimersByTime(1)
    expect(view.all("[data-slot=permission-actions] button")).toEqual(["Deny", "Allow always", "Allow once"])
    expect(view.q("[data-component=tool-part-wrapper]")!.hasAttribute("data-permission")).toBe(true)
    expect(view.q("[data-testid=diff]")!.textContent).toBe("b->a")
    expect(view.q("[data-slot=basic-tool-arrow]")).toBeNull()
    view.open()
    expect(view.q("[data-testid=diff]")).not.toBeNull()
    view.setStore("permission", sid, [])
    expect(view.q("[data-component=permission-prompt]")).toBeNull()
    expect(view.q("[data-testid=diff]")).not.toBeNull()
  })

  it("never shows buttons for a request answered within 50 ms, nor for another call", () => {
    const view = mount(() => <ToolPartDisplay part={editPart()} />)
    view.setStore("permission", sid, [{ ...request, tool: { messageID: "msg_2", callID: "call_other" } }])
    vi.advanceTimersByTime(100)
    expect(view.q("[data-component=permission-prompt]")).toBeNull()
    view.setStore("permission", sid, [request])
    vi.advanceTimersByTime(30)
    view.setStore("permission", sid, [])
    vi.advanceTimersByTime(100)
    expect(view.q("[data-component=permission-prompt]")).toBeNull()
  })

  it("sends one answer while it is in flight, and after a failure shows the toast and keeps the buttons", async () => {
    let fail: (error: Error) => void = () => undefined
    const respond = vi.fn(() => new Promise((_resolve, reject) => (fail = reject)))
    const view = mount(() => <ToolPartDisplay part={editPart()} />, respond)
    view.setStore("permission", sid, [request])
    vi.advanceTimersByTime(50)
    const once = () => [...view.container.querySelectorAll<HTMLButtonElement>("[data-slot=permission-actions] button")][2]!
    fireEvent.click(once())
    fireEvent.click(once())
    expect(respond).toHaveBeenCalledTimes(1)
    expect(respond).toHaveBeenCalledWith({ sessionID: sid, permissionID: "per_1", response: "once" })
    expect(once().disabled).toBe(true)
    fail(new Error("server down"))
    await vi.waitFor(() => expect(once().disabled).toBe(false))
    expect(toast).toHaveBeenCalledWith(expect.objectContaining({ variant: "error", description: "server down" }))
  })
})

describe("a question about the call", () => {
  it("shows the form after 50 ms and answers through the Data context", () => {
    vi.useFakeTimers()
    const reply = vi.fn()
    const view = mount(() => <ToolPartDisplay part={part("question", { status: "running", input: {} })} />, undefined, reply)
    view.setStore("question", sid, [
      {
        id: "que_1",
        sessionID: sid,
        questions: [{ header: "H", question: "Which?", options: [{ label: "This", description: "" }] }],
        tool: { messageID: "msg_2", callID: "call_question" },
      },
    ])
    vi.advanceTimersByTime(49)
    expect(view.q("[data-component=question-prompt]")).toBeNull()
    vi.advanceTimersByTime(1)
    expect(view.q("[data-component=tool-part-wrapper]")!.hasAttribute("data-question")).toBe(true)
    fireEvent.click(view.q("[data-slot=question-option]")!)
    expect(reply).toHaveBeenCalledWith({ requestID: "que_1", answers: [["This"]] })
  })
})
