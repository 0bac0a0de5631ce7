import { DialogProvider } from "@larkspan/ui/dialog"
import { MarkedProvider } from "@larkspan/ui/markdown"
import { cleanup, fireEvent, render } from "@solidjs/testing-library"
import { createRoot, createSignal } from "solid-js"
import { afterEach, describe, expect, it, vi } from "vitest"
import { initialDirectoryStore } from "../../context/global-sync/types"
import type { AssistantMessage, Part, UserMessage } from "../../sdk"
import { DataProvider } from "../timeline/data"
import { highlightSegments, type MentionRange } from "./highlight-ranges"
import { AssistantMessageDisplay, visibleAssistantParts } from "./message"
import { relativizeProjectPaths } from "./relativize"
import { createThrottledValue } from "./throttle"
import { UserMessageDisplay } from "./user-message"

afterEach(cleanup)

describe("highlightSegments", () => {
  const file = (start: number, end: number): MentionRange => ({ start, end, kind: "file" })
  const agent = (start: number, end: number): MentionRange => ({ start, end, kind: "agent" })
  const shown = (text: string, ranges: MentionRange[]) =>
    highlightSegments(text, ranges).map((s) => (s.kind ? `[${s.kind}:${s.text}]` : s.text)).join("")

  it.each([
    ["no ranges", "read a.ts", [], "read a.ts"],
    ["one file", "read a.ts now", [file(5, 9)], "read [file:a.ts] now"],
    ["unsorted", "@x read a.ts", [file(8, 12), agent(0, 2)], "[agent:@x] read [file:a.ts]"],
    ["adjacent", "a.tsb.ts", [file(0, 4), file(4, 8)], "[file:a.ts][file:b.ts]"],
    ["overlap drops the later one", "read a.ts", [file(5, 9), agent(7, 9)], "read [file:a.ts]"],
    ["beyond the text is clamped", "read a.ts", [file(5, 40)], "read [file:a.ts]"],
    ["wholly beyond marks nothing", "read", [file(10, 12)], "read"],
  ])("%s", (_name, text, ranges, expected) => {
    expect(shown(text, ranges)).toBe(expected)
  })
})

describe("relativizeProjectPaths", () => {
  it.each([
    ["/a/app/src/x.ts and /a/app/README", "/a/app", "/src/x.ts and /README"],
    ["in /a/app: done", "/a/app/", "in : done"],
    ["/a/app-old/x stays", "/a/app", "/a/app-old/x stays"],
    ["/a/apple/x stays", "/a/app", "/a/apple/x stays"],
    ["/usr/bin", "/", "/usr/bin"],
    ["text", "", "text"],
    ["", "/a/app", ""],
    ["C:\\work\\app\\src", "C:\\work\\app", "\\src"],
  ])("%s (%s)", (text, directory, expected) => {
    expect(relativizeProjectPaths(text, directory)).toBe(expected)
  })
})

describe("createThrottledValue", () => {
  it("publishes at most every 100 ms and the final value 100 ms after the last publication", () => {
    vi.useFakeTimers({ now: 0 })
    try {
      const { setSource, throttled, dispose } = createRoot((dispose) => {
        const [source, setSource] = createSignal("")
        return { setSource, throttled: createThrottledValue(source), dispose }
      })
      const seen: Array<[number, string]> = []
      let last = throttled()
      const sample = () => {
        if (throttled() !== last) seen.push([Date.now(), (last = throttled())])
      }
      vi.advanceTimersByTime(200)
      for (let step = 1; step <= 25; step++) {
        setSource("x".repeat(step))
        sample()
        vi.advanceTimersByTime(10)
        sample()
      }
      const lastChange = Date.now() - 10
      for (let step = 0; step < 20; step++) {
        vi.advanceTimersByTime(10)
        sample()
      }
      dispose()
      expect(seen[0]).toEqual([200, "x"])
      const gaps = seen.slice(1).map(([at], index) => at - seen[index]![0])
      expect(gaps.every((gap) => gap >= 100)).toBe(true)
      expect(seen.length).toBeGreaterThanOrEqual(3)
      expect(seen.at(-1)![1]).toBe("x".repeat(25))
      expect(seen.at(-1)![0] - lastChange).toBeLessThanOrEqual(100)
    } finally {
      vi.useRealTimers()
    }
  })
})

const base = { sessionID: "ses_1" }
const assistant: AssistantMessage = { ...base, id: "msg_2", role: "assistant", parentID: "msg_1", time: { created: 1 } }
const user: UserMessage = { ...base, id: "msg_1", role: "user", time: { created: 1 } }
const toolPart = (id: string, tool: string): Part =>
  ({
    ...base,
    id,
    messageID: "msg_2",
    type: "tool",
    callID: `call_${id}`,
    tool,
    state: { status: "completed", input: {}, output: "", title: tool, metadata: {}, time: { start: 1, end: 2 } },
  }) as Part

function mount(view: () => any) {
  return render(() => (
    <DialogProvider>
      <MarkedProvider nativeParser={async (text) => `<p>${text}</p>`}>
        <DataProvider
          data={initialDirectoryStore()}
          directory="/a/app"
          onPermissionRespond={() => undefined}
          onQuestionReply={() => undefined}
          onQuestionReject={() => undefined}
          onNavigateToSession={() => undefined}
        >
          {view()}
        </DataProvider>
      </MarkedProvider>
    </DialogProvider>
  ))
}

describe("message displays", () => {
  it("hides to-do reads but shows to-do writes", () => {
    const parts = [toolPart("prt_1", "todoread"), toolPart("prt_2", "todowrite")]
    expect(visibleAssistantParts(parts).map((p) => p.id)).toEqual(["prt_2"])
    const view = mount(() => <AssistantMessageDisplay message={assistant} parts={parts} />)
    const tools = [...view.container.querySelectorAll("[data-component=tool-part-wrapper]")].map((el) => el.getAttribute("data-tool"))
    expect(tools).toEqual(["todowrite"])
  })

  it("shows a PDF as a folder tile that opens no preview, and previews an image", () => {
    const file = (id: string, mime: string, url: string, filename: string): Part => ({
      ...base,
      id,
      messageID: "msg_1",
      type: "file",
      mime,
      url,
      filename,
    })
    const parts = [
      { ...base, id: "prt_0", messageID: "msg_1", type: "text" as const, text: "Look at these" },
      file("prt_1", "application/pdf", "data:application/pdf;base64,AA==", "plan.pdf"),
      file("prt_2", "image/png", "data:image/png;base64,AA==", "shot.png"),
    ]
    const view = mount(() => <UserMessageDisplay message={user} parts={parts} />)
    const tiles = [...view.container.querySelectorAll("[data-slot=user-message-attachment]")]
    expect(tiles.map((tile) => tile.getAttribute("data-type"))).toEqual(["file", "image"])
    expect(tiles[0]!.querySelector("img")).toBeNull()
    fireEvent.click(tiles[0]!)
    expect(document.querySelector("[data-component=image-preview]")).toBeNull()
    fireEvent.click(tiles[1]!)
    const preview = document.querySelector<HTMLImageElement>("[data-slot=image-preview-image]")
    expect(preview?.alt).toBe("shot.png")
  })

  it("shows the first typed text with its mentions, not the synthetic text", () => {
    const parts: Part[] = [
      { ...base, id: "prt_0", messageID: "msg_1", type: "text", text: "added by the client", synthetic: true },
      { ...base, id: "prt_1", messageID: "msg_1", type: "text", text: "@explore read a.ts" },
      { ...base, id: "prt_2", messageID: "msg_1", type: "agent", name: "explore", source: { value: "@explore", start: 0, end: 8 } },
      {
        ...base,
        id: "prt_3",
        messageID: "msg_1",
        type: "file",
        mime: "text/plain",
        url: "file:///a/app/a.ts",
        source: { type: "file", path: "a.ts", text: { value: "a.ts", start: 14, end: 18 } },
      },
    ]
    const view = mount(() => <UserMessageDisplay message={user} parts={parts} />)
    const text = view.container.querySelector("[data-slot=user-message-text]")!
    expect(text.textContent).toBe("@explore read a.ts")
    const marks = [...text.querySelectorAll("[data-highlight]")].map((el) => `${el.getAttribute("data-highlight")}:${el.textContent}`)
    expect(marks).toEqual(["agent:@explore", "file:a.ts"])
  })
})

describe("the copy button", () => {
  it("sets up its tooltip only once reached, keeping the focus, and still copies", async () => {
    const writeText = vi.fn(() => Promise.resolve())
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true })
    const parts: Part[] = [{ ...base, id: "prt_1", messageID: "msg_1", type: "text", text: "copy me" }]
    const view = mount(() => <UserMessageDisplay message={user} parts={parts} />)
    const wrapper = view.container.querySelector<HTMLElement>("[data-slot=user-message-copy-wrapper]")!
    expect(wrapper.querySelector("[data-slot=tooltip-trigger]")).toBeNull()

    wrapper.querySelector("button")!.focus()
    expect(wrapper.querySelector("[data-slot=tooltip-trigger]")).not.toBeNull()
    const button = wrapper.querySelector("button")!
    expect(document.activeElement).toBe(button)

    fireEvent.click(button)
    await vi.waitFor(() => expect(writeText).toHaveBeenCalledWith("copy me"))
    expect(wrapper.querySelector("button")!.getAttribute("aria-label")).toBe("Copied!")
  })
})

describe("a message of many parts", () => {
  /** Fake observers: the test says which observed blocks came near the view. */
  const observed = new Map<Element, FakeObserver>()
  class FakeObserver {
    constructor(readonly callback: (entries: Array<{ isIntersecting: boolean; boundingClientRect?: { top: number; bottom: number } }>) => void) {}
    observe(element: Element) {
      observed.set(element, this)
    }
    disconnect() {
      for (const [element, observer] of observed) if (observer === this) observed.delete(element)
    }
  }
  const tools = (count: number, from = 0) => Array.from({ length: count }, (_, n) => toolPart(`prt_${String(from + n).padStart(3, "0")}`, "bash"))
  const rows = (container: Element) => [...container.querySelectorAll("[data-component=tool-part-wrapper]")]
  const blocks = (container: Element) => [...container.querySelectorAll<HTMLElement>("[data-slot=assistant-message-block]")]

  it("draws the newest block at once and every other block once it nears the view, keeping drawn rows", () => {
    vi.stubGlobal("IntersectionObserver", FakeObserver)
    try {
      const [parts, setParts] = createSignal(tools(100))
      const view = mount(() => <AssistantMessageDisplay message={assistant} parts={parts()} />)
      expect(rows(view.container)).toHaveLength(20)
      expect(blocks(view.container).map((block) => block.dataset.drawn !== undefined)).toEqual([false, false, false, false, true])
      // An undrawn block holds about the height of its rows.
      expect(blocks(view.container)[0]!.style.height).toBe("720px")

      observed.get(blocks(view.container)[3]!)!.callback([{ isIntersecting: true }])
      expect(rows(view.container)).toHaveLength(40)

      // A new call opens a new newest block; the rows drawn before are the same elements.
      const before = rows(view.container)
      setParts([...parts(), ...tools(1, 100)])
      expect(blocks(view.container).map((block) => block.dataset.drawn !== undefined)).toEqual([false, false, false, true, true, true])
      expect(rows(view.container).slice(0, 40)).toEqual(before)
    } finally {
      vi.unstubAllGlobals()
      observed.clear()
    }
  })

  it("draws a block that nears the view from out of sight a few rows a frame, holding the rest's height", async () => {
    vi.stubGlobal("IntersectionObserver", FakeObserver)
    try {
      const view = mount(() => <AssistantMessageDisplay message={assistant} parts={tools(100)} />)
      const block = blocks(view.container)[3]!
      observed.get(block)!.callback([{ isIntersecting: true, boundingClientRect: { top: 5000, bottom: 5720 } }])
      expect(rows(block)).toHaveLength(4)
      expect(block.querySelector<HTMLElement>("[data-slot=assistant-message-block-rest]")!.style.height).toBe("576px")
      await vi.waitFor(() => expect(rows(block)).toHaveLength(20))
      expect(block.dataset.drawn).toBe("")
      expect(block.querySelector("[data-slot=assistant-message-block-rest]")).toBeNull()
    } finally {
      vi.unstubAllGlobals()
      observed.clear()
    }
  })

  it("draws a message of few parts whole, and keeps its rows as it grows past the bound", () => {
    vi.stubGlobal("IntersectionObserver", FakeObserver)
    try {
      const [parts, setParts] = createSignal<Part[]>([])
      const view = mount(() => <AssistantMessageDisplay message={assistant} parts={parts()} />)
      setParts(tools(40))
      expect(rows(view.container)).toHaveLength(40)
      expect(blocks(view.container)).toHaveLength(0)

      // A streaming turn: changing to blocks would build its 40 rows again in one frame.
      const before = rows(view.container)
      setParts([...parts(), ...tools(21, 40)])
      expect(rows(view.container)).toHaveLength(61)
      expect(rows(view.container).slice(0, 40)).toEqual(before)
      expect(blocks(view.container)).toHaveLength(0)
    } finally {
      vi.unstubAllGlobals()
      observed.clear()
    }
  })
})
