import { I18nProvider } from "@larkspan/ui/context/i18n"
import { cleanup, render } from "@solidjs/testing-library"
import { createSignal } from "solid-js"
import { afterEach, describe, expect, it, vi } from "vitest"
import type { CommentsValue } from "../../context/comments"
import type { FileEntry, FileValue } from "../../context/file"
import type { LanguageValue } from "../../context/language"
import { FileTabContent } from "./file-tab-content"

const toasts = vi.hoisted(() => [] as unknown[])
vi.mock("@larkspan/ui/toast", () => ({ showToast: (input: unknown) => toasts.push(input) }))

afterEach(() => {
  cleanup()
  toasts.length = 0
})

function mount(entry: FileEntry) {
  const [current, setCurrent] = createSignal(entry)
  const file = {
    ready: () => true,
    pathFromTab: (tab: string) => tab.slice("file://".length),
    get: () => current(),
    load: vi.fn(async () => {}),
    selectedLines: () => undefined,
    setSelectedLines: vi.fn(),
  } as unknown as FileValue
  const comments = { list: () => [], focus: () => null, clearFocus: () => {} } as unknown as CommentsValue
  const language = { t: (key: string) => key } as unknown as LanguageValue
  const code = vi.fn((props: { file: { contents: string } }) => <pre data-testid="code">{props.file.contents}</pre>)
  const view = render(() => (
    <I18nProvider value={{ locale: () => "en", t: (key: string) => key }}>
      <FileTabContent
        tab={`file://${entry.path}`}
        activeTab={() => `file://${entry.path}`}
        tabs={{ all: () => [] }}
        view={{ scroll: () => undefined, setScroll: () => {} }}
        handoffFiles={() => undefined}
        file={file}
        comments={comments}
        language={language}
        codeComponent={code}
        addCommentToContext={() => {}}
      />
    </I18nProvider>
  ))
  return { view, setCurrent, file }
}

describe("FileTabContent", () => {
  it("shows a PNG as a picture without a code view", () => {
    const { view } = mount({
      path: "logo.png",
      name: "logo.png",
      loaded: true,
      content: { type: "binary", content: "iVBO", encoding: "base64", mimeType: "image/png" },
    })
    expect(view.container.querySelector("img")?.getAttribute("src")).toBe("data:image/png;base64,iVBO")
    expect(view.queryByTestId("code")).toBeNull()
  })

  it("shows an SVG stored as invalid base64 with one toast and an empty code view", () => {
    const svg = { path: "a.svg", name: "a.svg", loaded: true }
    const { view, setCurrent } = mount({
      ...svg,
      content: { type: "binary", content: "%%%", encoding: "base64", mimeType: "image/svg+xml" },
    })
    expect(view.getByTestId("code").textContent).toBe("")
    setCurrent({ ...svg, content: { type: "binary", content: "@@@", encoding: "base64", mimeType: "image/svg+xml" } })
    expect(toasts).toHaveLength(1)
    expect(toasts[0]).toMatchObject({ variant: "error", description: "Invalid base64 content." })
  })

  it.each([
    ["a binary notice", { loaded: true, content: { type: "binary", content: "AA", encoding: "base64" } }, "session.files.binaryContent"],
    ["loading", { loading: true }, "common.loading..."],
    ["the error", { error: "No such file" }, "No such file"],
  ] as const)("shows %s", (_name, state, text) => {
    const { view } = mount({ path: "x.bin", name: "x.bin", ...state } as FileEntry)
    expect(view.container.textContent).toContain(text)
    expect(view.queryByTestId("code")).toBeNull()
  })

  it("fetches a file that is not held", () => {
    const { file } = mount({ path: "a.ts", name: "a.ts", loaded: false })
    expect(file.load).toHaveBeenCalledWith("a.ts")
  })
})
