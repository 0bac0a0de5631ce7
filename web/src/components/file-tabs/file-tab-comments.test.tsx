// Line selection and comments in a file tab, with a stand-in code view that draws its rows in a
// shadow root as the real one does and hands its selection callbacks to the test.

import type { SelectedLineRange } from "@larkspan/ui/code/types"
import { cleanup, fireEvent, render, waitFor } from "@solidjs/testing-library"
import { createRoot, createSignal } from "solid-js"
import { afterEach, describe, expect, it, vi } from "vitest"
import type { CommentsValue } from "../../context/comments"
import { createCommentSessionState, type CommentsRecord } from "../../context/comments/session"
import type { FileValue } from "../../context/file"
import type { LanguageValue } from "../../context/language"
import { createStore } from "solid-js/store"
import { type CommentForContext, FileTabContent } from "./file-tab-content"

afterEach(cleanup)

interface CodeCallbacks {
  onLineSelected(range: SelectedLineRange | null): void
  onLineSelectionEnd(range: SelectedLineRange | null): void
  onRendered(): void
}

function StubCode(props: CodeCallbacks & { file: { contents: string }; selectedLines: SelectedLineRange | null }) {
  const host = document.createElement("diffs-container")
  const shadow = host.attachShadow({ mode: "open" })
  shadow.innerHTML = props.file.contents
    .split("\n")
    .map((_, index) => `<div data-line="${index + 1}"></div>`)
    .join("")
  stub.callbacks = props
  queueMicrotask(() => props.onRendered())
  return <div data-testid="code">{host}</div>
}
const stub: { callbacks?: CodeCallbacks } = {}

function mount(options: { active?: string } = {}) {
  const [selected, setSelected] = createSignal<SelectedLineRange | null>(null)
  const file = {
    ready: () => true,
    pathFromTab: (tab: string) => tab.slice("file://".length),
    get: () => ({ path: "src/a.ts", name: "a.ts", loaded: true, content: { type: "text", content: "a\nb\nc\nd\ne\nf" } }),
    load: async () => {},
    selectedLines: () => selected() ?? undefined,
    setSelectedLines: (_path: string, range: SelectedLineRange | null) => setSelected(range),
  } as unknown as FileValue
  const comments = createRoot(() => {
    const [record, setRecord] = createStore<CommentsRecord>({ comments: {} })
    return createCommentSessionState(record, setRecord)
  }) as unknown as CommentsValue
  const added: CommentForContext[] = []
  const [active, setActive] = createSignal(options.active ?? "file://src/a.ts")
  const view = render(() => (
    <FileTabContent
      tab="file://src/a.ts"
      activeTab={active}
      tabs={{ all: () => [] }}
      view={{ scroll: () => undefined, setScroll: () => {} }}
      handoffFiles={() => undefined}
      file={file}
      comments={comments}
      language={{ t: (key: string) => key } as unknown as LanguageValue}
      codeComponent={StubCode}
      addCommentToContext={(input) => {
        added.push(input)
        comments.add(input)
      }}
    />
  ))
  return { view, comments, added, selected, setActive }
}

const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(undefined)))

describe("FileTabContent comments", () => {
  it("comments on a selection and shows the comment's marker, open", async () => {
    const { view, added, selected } = mount()
    await waitFor(() => expect(stub.callbacks).toBeDefined())
    stub.callbacks!.onLineSelected({ start: 5, end: 3 })
    expect(selected()).toEqual({ start: 5, end: 3 })
    stub.callbacks!.onLineSelectionEnd({ start: 3, end: 5 })
    const textarea = await waitFor(() => {
      const found = view.container.querySelector<HTMLTextAreaElement>("[data-slot=line-comment-textarea]")
      expect(found).toBeTruthy()
      return found!
    })
    expect(view.container.textContent).toContain("lines 3-5")
    fireEvent.input(textarea, { target: { value: "Why three?" } })
    fireEvent.keyDown(textarea, { key: "Enter" })
    expect(added).toEqual([{ file: "src/a.ts", selection: { start: 3, end: 5 }, comment: "Why three?", origin: "file" }])
    await waitFor(() => expect(view.container.querySelector("[data-component=line-comment][data-variant=editor]")).toBeNull())
    const marker = await waitFor(() => {
      const found = view.container.querySelector("[data-component=line-comment][data-variant=default]")
      expect(found?.hasAttribute("data-open")).toBe(true)
      return found
    })
    expect(marker?.textContent).toContain("Why three?")
  })

  it("opens a comment focused from elsewhere only while its tab is the active one", async () => {
    const { view, comments, selected, setActive } = mount({ active: "file://src/other.ts" })
    const comment = comments.add({ file: "src/a.ts", selection: { start: 2, end: 4 }, comment: "later" })
    await frame()
    await frame()
    expect(comments.focus()).toEqual({ file: "src/a.ts", id: comment.id })
    expect(view.container.querySelector("[data-component=line-comment][data-open]")).toBeNull()

    setActive("file://src/a.ts")
    await waitFor(() => expect(view.container.querySelector("[data-component=line-comment][data-open]")).toBeTruthy())
    expect(selected()).toEqual({ start: 2, end: 4 })
    await waitFor(() => expect(comments.focus()).toBeNull())
  })

  it("ends commenting when the selection is cleared", async () => {
    const { view } = mount()
    await waitFor(() => expect(stub.callbacks).toBeDefined())
    stub.callbacks!.onLineSelectionEnd({ start: 1, end: 1 })
    await waitFor(() => expect(view.container.querySelector("[data-slot=line-comment-textarea]")).toBeTruthy())
    expect(view.container.textContent).toContain("line 1")
    stub.callbacks!.onLineSelected(null)
    await waitFor(() => expect(view.container.querySelector("[data-slot=line-comment-textarea]")).toBeNull())
  })
})

vi.mock("@larkspan/ui/toast", () => ({ showToast: () => 0 }))
