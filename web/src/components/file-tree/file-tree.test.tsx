// The file tree over the real File context: an SDK client against a fake server, the route's
// parameters from a memory router, and file-watcher events through the SDK's emitter.

import { createMemoryHistory, MemoryRouter, Route } from "@solidjs/router"
import { cleanup, fireEvent, render, waitFor } from "@solidjs/testing-library"
import type { JSX } from "solid-js"
import { afterEach, describe, expect, it, vi } from "vitest"
import { type FileValue, FileProvider, useFile } from "../../context/file"
import { GlobalSDKProvider } from "../../context/global-sdk"
import { BASE_URL, fakeServer, json } from "../../context/global-sync/server.fake"
import { LanguageProvider, memoryRecord } from "../../context/language"
import { PlatformProvider } from "../../context/platform"
import { fakePlatform } from "../../context/platform.fake"
import { type SDKValue, SDKProvider, useSDK } from "../../context/sdk"
import { ServerProvider } from "../../context/server"
import { ServerKey } from "../../context/server-key"
import type { FileNode } from "../../sdk"
import { FileTree } from "./file-tree"

afterEach(cleanup)

const DIR = "/work/app"
const node = (path: string, type: FileNode["type"] = "file", ignored = false): FileNode => ({
  name: path.slice(path.lastIndexOf("/") + 1),
  path,
  absolute: `${DIR}/${path}`,
  type,
  ignored,
})

function mount(listing: Record<string, FileNode[] | Response>, clicks: FileNode[] = []) {
  const server = fakeServer({ "GET /global/health": { healthy: true } })
  server.on("GET /file", () => {
    const path = server.calls("GET /file").at(-1)?.get("path") ?? ""
    return listing[path] ?? []
  })
  const platform = fakePlatform({ fetch: (input, init) => server.fetch(String(input), init) })
  const history = createMemoryHistory()
  history.set({ value: "/d2Vi/session/s1" })
  let file!: FileValue
  let sdk!: SDKValue
  const Probe = () => {
    file = useFile()
    sdk = useSDK()
    return null
  }
  const Root = (props: { children?: JSX.Element }) => (
    <PlatformProvider value={platform}>
      <LanguageProvider record={memoryRecord("en")}>
        <ServerProvider defaultUrl={BASE_URL}>
          <ServerKey>
            <GlobalSDKProvider>
              <SDKProvider directory={DIR}>{props.children}</SDKProvider>
            </GlobalSDKProvider>
          </ServerKey>
        </ServerProvider>
      </LanguageProvider>
    </PlatformProvider>
  )
  const view = render(() => (
    <MemoryRouter history={history} root={Root}>
      <Route
        path="/:dir/session/:id?"
        component={() => (
          <FileProvider>
            <Probe />
            <div data-testid="scroller" style={{ "overflow-y": "auto" }}>
              <FileTree
              path=""
              modified={["src/new.ts"]}
              kinds={new Map([["src/new.ts", "add"], ["src", "add"]])}
              onFileClick={(clicked) => clicks.push(clicked)}
              />
            </div>
          </FileProvider>
        )}
      />
    </MemoryRouter>
  ))
  const row = (path: string) => view.container.querySelector<HTMLElement>(`[data-slot=file-tree-node][data-path="${path}"]`)
  const scroller = () => view.getByTestId("scroller")
  return { view, server, row, scroller, file: () => file, sdk: () => sdk, listed: () => server.calls("GET /file").map((q) => q.get("path")) }
}

describe("FileTree", () => {
  const listing = () => ({
    "": [node("src", "directory"), node("dist", "directory", true), node("README.md")],
    src: [node("src/lib", "directory"), node("src/new.ts"), node("src/old.ts")],
    "src/lib": [node("src/lib/deep.ts")],
  })

  it("lists the root at once and a folder only when it opens, indented by level", async () => {
    const { row, listed } = mount(listing())
    await waitFor(() => expect(row("README.md")).toBeTruthy())
    expect(listed()).toEqual([""])
    expect(row("src")!.style.paddingLeft).toBe("4px")
    expect(row("README.md")!.style.paddingLeft).toBe("0px")

    fireEvent.click(row("src")!)
    await waitFor(() => expect(row("src/new.ts")).toBeTruthy())
    fireEvent.click(row("src/lib")!)
    await waitFor(() => expect(row("src/lib/deep.ts")).toBeTruthy())
    expect(listed()).toEqual(["", "src", "src/lib"])
    expect(row("src/lib/deep.ts")!.style.paddingLeft).toBe("8px")
    // Guide lines of both open folders run beside the deep file: the innermost at full strength.
    const guides = [...row("src/lib/deep.ts")!.closest("[data-slot=file-tree-item]")!.querySelectorAll<HTMLElement>("[data-slot=file-tree-guide]")]
    expect(guides.map((guide) => [guide.style.left, guide.classList.contains("group-hover/tree:opacity-100")])).toEqual([
      ["12px", false],
      ["24px", true],
    ])
  })

  it("marks changes, greys ignored folders and hands clicks and drags on", async () => {
    const clicks: FileNode[] = []
    const { row } = mount(listing(), clicks)
    await waitFor(() => expect(row("src")).toBeTruthy())
    fireEvent.click(row("src")!)
    await waitFor(() => expect(row("src/new.ts")).toBeTruthy())
    expect(row("src/new.ts")!.querySelector("[data-slot=file-tree-badge]")!.textContent).toBe("A")
    expect(row("src/old.ts")!.querySelector("[data-slot=file-tree-badge]")).toBeNull()
    expect(row("src")!.querySelector<HTMLElement>("[data-slot=file-tree-badge]")!.textContent).toBe("")
    expect(row("dist")!.querySelector<HTMLElement>("[data-slot=file-tree-name]")!.style.color).toBe("var(--text-weaker)")

    fireEvent.click(row("src/new.ts")!)
    expect(clicks.map((clicked) => clicked.path)).toEqual(["src/new.ts"])

    const data = new Map<string, string>()
    const dataTransfer = {
      setData: (type: string, value: string) => data.set(type, value),
      setDragImage: () => {},
      effectAllowed: "all",
    }
    fireEvent.dragStart(row("src/new.ts")!, { dataTransfer })
    expect(Object.fromEntries(data)).toEqual({
      "text/plain": "file:src/new.ts",
      "text/uri-list": "file://src/new.ts",
      "application/x-larkspan-file": "src/new.ts",
    })
    expect(dataTransfer.effectAllowed).toBe("copy")
  })

  it("follows file-watcher events of its directory", async () => {
    const files = listing()
    const { row, sdk } = mount(files)
    await waitFor(() => expect(row("src")).toBeTruthy())
    fireEvent.click(row("src")!)
    await waitFor(() => expect(row("src/old.ts")).toBeTruthy())

    files.src = [node("src/lib", "directory"), node("src/new.ts")]
    sdk().event.emit("file.watcher.updated", {
      type: "file.watcher.updated",
      properties: { file: `${DIR}/src/old.ts`, event: "unlink" },
    })
    await waitFor(() => expect(row("src/old.ts")).toBeNull())

    files[""] = [...files[""]!, node("added.md")]
    sdk().event.emit("file.watcher.updated", {
      type: "file.watcher.updated",
      properties: { file: `${DIR}/.git/added.md`, event: "add" },
    })
    sdk().event.emit("file.watcher.updated", { type: "file.watcher.updated", properties: { file: `${DIR}/added.md`, event: "add" } })
    await waitFor(() => expect(row("added.md")).toBeTruthy())
  })

  it("shares one tooltip among the rows: shown after 2 s of hovering, gone when the pointer leaves or the tree scrolls", async () => {
    const { row, scroller } = mount(listing())
    await waitFor(() => expect(row("src")).toBeTruthy())
    fireEvent.click(row("src")!)
    await waitFor(() => expect(row("src/new.ts")).toBeTruthy())
    const tooltips = () => [...document.querySelectorAll<HTMLElement>("[role=tooltip]")]
    const hover = (path: string) => {
      fireEvent.pointerOver(row(path)!.querySelector("[data-slot=file-tree-name]")!)
      vi.advanceTimersByTime(2_000)
    }
    vi.useFakeTimers()
    try {
      // The tooltip's text per row: the parent folder, the name, the kind of change, "Ignored" for an ignored folder.
      const cases: [string, string][] = [
        ["src/new.ts", "src/new.ts• Additions"],
        ["src/old.ts", "src/old.ts"],
        ["dist", "dist• Ignored"],
        ["README.md", "README.md"],
      ]
      for (const [path, text] of cases) {
        hover(path)
        expect(tooltips().map((tip) => tip.textContent)).toEqual([text])
        expect(row(path)!.getAttribute("aria-describedby")).toBe(tooltips()[0]!.id)
      }

      fireEvent.pointerOut(row("README.md")!, { relatedTarget: document.body })
      expect(tooltips()).toEqual([])
      expect(row("README.md")!.hasAttribute("aria-describedby")).toBe(false)

      fireEvent.pointerOver(row("src/old.ts")!)
      vi.advanceTimersByTime(1_999)
      expect(tooltips()).toEqual([])
      vi.advanceTimersByTime(1)
      expect(tooltips()).toHaveLength(1)
      fireEvent.scroll(scroller())
      expect(tooltips()).toEqual([])
      // The press of a row hides its tooltip as well.
      hover("src/new.ts")
      fireEvent.pointerDown(row("src/new.ts")!)
      expect(tooltips()).toEqual([])
    } finally {
      vi.useRealTimers()
    }
  })

  it("opens and closes a folder from the keyboard", async () => {
    const { row } = mount(listing())
    await waitFor(() => expect(row("src")).toBeTruthy())
    expect(row("src")!.getAttribute("aria-expanded")).toBe("false")
    fireEvent.keyDown(row("src")!, { key: "Enter" })
    await waitFor(() => expect(row("src/new.ts")).toBeTruthy())
    expect(row("src")!.getAttribute("aria-expanded")).toBe("true")
    fireEvent.keyDown(row("src")!, { key: " " })
    await waitFor(() => expect(row("src/new.ts")).toBeNull())
  })

  it("lists a folder that failed once more only when it is opened again", async () => {
    const files: Record<string, FileNode[] | Response> = { ...listing(), src: json({ name: "UnknownError", data: { message: "denied" } }, 500) }
    const { row, listed } = mount(files)
    await waitFor(() => expect(row("src")).toBeTruthy())
    fireEvent.click(row("src")!)
    await waitFor(() => expect(listed()).toEqual(["", "src"]))
    await new Promise((resolve) => setTimeout(resolve, 50))
    expect(listed()).toEqual(["", "src"])

    files.src = listing().src
    fireEvent.click(row("src")!)
    fireEvent.click(row("src")!)
    await waitFor(() => expect(row("src/new.ts")).toBeTruthy())
    expect(listed()).toEqual(["", "src", "src"])
  })

  it("draws only the rows in view of a folder of 5,000 entries and follows the scroll", async () => {
    const many = Array.from({ length: 5_000 }, (_, i) => node(`many/${String(i).padStart(4, "0")}.ts`))
    const clicks: FileNode[] = []
    const { view, row, scroller } = mount({ "": [node("many", "directory"), node("z.ts")], many }, clicks)
    const drawn = () => view.container.querySelectorAll("[data-slot=file-tree-node]").length
    await waitFor(() => expect(row("many")).toBeTruthy())
    fireEvent.click(row("many")!)
    await waitFor(() => expect(row("many/0000.ts")).toBeTruthy())
    expect(drawn()).toBeLessThan(100)
    const tree = view.container.querySelector<HTMLElement>("[data-component=file-tree]")!
    expect(tree.style.height).toBe(`${5_002 * 26 - 2}px`)

    // The view is as high as the window here (768 px in this document): scroll to the very end.
    Object.defineProperty(scroller(), "scrollTop", { value: 5_002 * 26 - 768, configurable: true })
    fireEvent.scroll(scroller())
    await waitFor(() => expect(row("z.ts")).toBeTruthy())
    expect(row("many/0000.ts")).toBeNull()
    expect(drawn()).toBeLessThan(100)
    fireEvent.click(row("many/4999.ts")!)
    expect(clicks.map((clicked) => clicked.path)).toEqual(["many/4999.ts"])
  })
})
