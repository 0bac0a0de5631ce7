import { createRoot, createSignal } from "solid-js"
import { describe, expect, it, vi } from "vitest"
import type { FileContent, FileNode } from "../../sdk"
import { createFileState, type FileClient } from "./file-state"

interface Deferred<T> {
  promise: Promise<T>
  resolve: (value: T) => void
  reject: (error: unknown) => void
}
function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void
  let reject!: (error: unknown) => void
  const promise = new Promise<T>((yes, no) => {
    resolve = yes
    reject = no
  })
  return { promise, resolve, reject }
}

const text = (content: string): FileContent => ({ type: "text", content })
const node = (path: string, type: FileNode["type"] = "file"): FileNode => ({
  name: path.slice(path.lastIndexOf("/") + 1),
  path,
  absolute: `/work/app/${path}`,
  type,
  ignored: false,
})

/** A client whose answers the test settles by hand, in any order. */
function manualClient() {
  const reads: { path: string; answer: Deferred<FileContent> }[] = []
  const lists: { path: string; answer: Deferred<FileNode[]> }[] = []
  const client: FileClient = {
    read(path) {
      const answer = deferred<FileContent>()
      reads.push({ path, answer })
      return answer.promise
    },
    list(path) {
      const answer = deferred<FileNode[]>()
      lists.push({ path, answer })
      return answer.promise
    },
    find: async () => [],
  }
  return { client, reads, lists }
}

/** A client that answers at once from a table of files and listings. */
function tableClient(files: Record<string, string>, dirs: Record<string, FileNode[]> = {}) {
  const client = {
    read: vi.fn(async (path: string) => text(files[path] ?? "")),
    list: vi.fn(async (path: string) => dirs[path] ?? []),
    find: vi.fn(async (query: string, withDirs: boolean) => {
      if (query === "fail") throw new Error("down")
      return withDirs ? ["/work/app/src/", "/work/app/src/a.ts"] : ["src/a.ts"]
    }),
  }
  return client
}

function setup(client: FileClient, directory = "/work/app") {
  const [dir, setDir] = createSignal(directory)
  const errors: unknown[] = []
  const state = createRoot(() =>
    createFileState({
      directory: dir,
      client: () => client,
      onLoadError: (error) => (errors.push(error), String(error)),
      onListError: (error) => (errors.push(error), String(error)),
    }),
  )
  return { state, setDir, errors }
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0))

describe("file contents", () => {
  it("evicts the least recently used of 41 files and loads it again when asked", async () => {
    const files = Object.fromEntries(Array.from({ length: 41 }, (_, i) => [`f${i}.ts`, `content ${i}`]))
    const client = tableClient(files)
    const { state } = setup(client)
    for (let i = 0; i < 41; i++) await state.load(`f${i}.ts`)
    expect(state.get("f0.ts")?.loaded).toBe(false)
    expect(state.get("f0.ts")?.content).toBeUndefined()
    expect(state.get("f1.ts")?.content?.content).toBe("content 1")
    expect(state.cacheStats().size).toBe(40)

    await state.load("f0.ts")
    expect(client.read).toHaveBeenCalledTimes(42)
    expect(state.get("f0.ts")?.content?.content).toBe("content 0")
    // f1 was read by `get` above, so f2 was the oldest.
    expect(state.get("f2.ts")?.loaded).toBe(false)
  })

  it("keeps a file larger than the byte limit alone", async () => {
    const client = tableClient({ "a.ts": "a", "b.ts": "b", "huge.txt": "x".repeat(12_000_000) })
    const { state } = setup(client)
    await state.load("a.ts")
    await state.load("b.ts")
    await state.load("huge.txt")
    expect(state.get("a.ts")?.loaded).toBe(false)
    expect(state.get("b.ts")?.loaded).toBe(false)
    expect(state.get("huge.txt")?.loaded).toBe(true)
    expect(state.cacheStats()).toEqual({ size: 1, total: 24_000_000 })
  })

  it("shares a request in flight and answers a loaded file without asking", async () => {
    const client = tableClient({ "a.ts": "a" })
    const { state } = setup(client)
    await Promise.all([state.load("a.ts"), state.load("/work/app/a.ts"), state.load("")])
    await state.load("file://a.ts")
    expect(client.read).toHaveBeenCalledTimes(1)
  })

  it("keeps the newest of forced loads that answer out of order", async () => {
    const { client, reads } = manualClient()
    const { state } = setup(client)
    const first = state.load("a.ts")
    const second = state.load("a.ts", { force: true })
    reads[1]!.answer.resolve(text("new"))
    await second
    reads[0]!.answer.resolve(text("old"))
    await first
    expect(state.get("a.ts")?.content?.content).toBe("new")
    // The newer request's record is gone: the next forced load is a new request.
    void state.load("a.ts", { force: true })
    expect(reads).toHaveLength(3)
  })

  it("drops answers that come after the directory changed", async () => {
    const { client, reads, lists } = manualClient()
    const { state, setDir, errors } = setup(client)
    const loading = state.load("a.ts")
    const listing = state.tree.list("")
    const failing = state.load("b.ts")
    setDir("/work/other")
    state.reset()
    reads[0]!.answer.resolve(text("stale"))
    lists[0]!.answer.resolve([node("a.ts")])
    reads[1]!.answer.reject(new Error("gone"))
    await Promise.all([loading, listing, failing])
    expect(state.get("a.ts")).toBeUndefined()
    expect(state.tree.children("")).toEqual([])
    expect(state.tree.state("")).toEqual({ expanded: true })
    expect(errors).toEqual([])
  })

  it("records a failed read and tries again on the next load", async () => {
    const { client, reads } = manualClient()
    const { state, errors } = setup(client)
    const failed = state.load("a.ts")
    reads[0]!.answer.reject(new Error("denied"))
    await failed
    expect(state.get("a.ts")).toMatchObject({ loading: false, error: "Error: denied" })
    expect(state.get("a.ts")?.loaded).toBeFalsy()
    expect(errors).toHaveLength(1)
    void state.load("a.ts")
    expect(reads).toHaveLength(2)
  })

  it("answers canonical search results, and none when the search fails", async () => {
    const { state } = setup(tableClient({}))
    expect(await state.searchFiles("a")).toEqual(["src/a.ts"])
    expect(await state.searchFilesAndDirectories("a")).toEqual(["src/", "src/a.ts"])
    expect(await state.searchFiles("fail")).toEqual([])
  })
})

describe("tree", () => {
  it("lists lazily and forgets removed directories with everything below them", async () => {
    const dirs: Record<string, FileNode[]> = {
      "": [node("src", "directory"), node("README.md")],
      src: [node("src/lib", "directory"), node("src/a.ts")],
      "src/lib": [node("src/lib/b.ts")],
    }
    const client = tableClient({}, dirs)
    const { state } = setup(client)
    await state.tree.list("")
    await state.tree.expand("src")
    await state.tree.expand("/work/app/src/lib/")
    expect(state.tree.children("src/lib").map((n) => n.path)).toEqual(["src/lib/b.ts"])
    expect(state.tree.state("src")).toMatchObject({ expanded: true, loaded: true, children: ["src/lib", "src/a.ts"] })

    await state.tree.list("src")
    expect(client.list).toHaveBeenCalledTimes(3)

    dirs[""] = [node("README.md")]
    await state.tree.refresh("")
    expect(state.tree.node("src")).toBeUndefined()
    expect(state.tree.node("src/lib/b.ts")).toBeUndefined()
    expect(state.tree.children("").map((n) => n.path)).toEqual(["README.md"])

    state.tree.toggle("src/lib")
    expect(state.tree.state("src/lib")?.expanded).toBe(false)
  })
})

describe("file-watcher events", () => {
  const event = (file: string, kind: string) => ({ type: "file.watcher.updated", properties: { file, event: kind } })

  async function watched() {
    const dirs: Record<string, FileNode[]> = {
      "": [node("src", "directory"), node("docs", "directory"), node("a.ts")],
      src: [node("src/x.ts")],
    }
    const client = tableClient({ "a.ts": "a", "src/x.ts": "x" }, dirs)
    const { state } = setup(client)
    await state.tree.list("")
    await state.tree.list("src")
    await state.load("src/x.ts")
    client.list.mockClear()
    client.read.mockClear()
    return { state, client }
  }

  it.each([
    ["an add in a listed directory re-lists it", event("/work/app/src/new.ts", "add"), ["src"], []],
    ["an add in an unlisted directory does nothing", event("/work/app/docs/new.md", "add"), [], []],
    ["an add at the top level re-lists the root", event("/work/app/new.ts", "add"), [""], []],
    ["an unlink of a held file reloads it and re-lists", event("/work/app/src/x.ts", "unlink"), ["src"], ["src/x.ts"]],
    ["a change of a held file reloads it", event("src/x.ts", "change"), [], ["src/x.ts"]],
    ["a change of a listed directory re-lists it", event("/work/app/src", "change"), ["src"], []],
    ["a change of an unlisted directory does nothing", event("/work/app/docs", "change"), [], []],
    ["a path under .git is ignored", event("/work/app/.git/index", "add"), [], []],
    ["the directory itself is ignored", event("/work/app", "add"), [], []],
    ["an unknown event kind only reloads", event("/work/app/src/x.ts", "rename"), [], ["src/x.ts"]],
    ["another type is ignored", { type: "file.edited", properties: { file: "src/x.ts", event: "change" } }, [], []],
    ["missing texts are ignored", { type: "file.watcher.updated", properties: { file: 3 } }, [], []],
  ])("%s", async (_name, input, listed, read) => {
    const { state, client } = await watched()
    state.onWatcher(input)
    await settle()
    expect(client.list.mock.calls.map((call) => call[0])).toEqual(listed)
    expect(client.read.mock.calls.map((call) => call[0])).toEqual(read)
  })

  it("shows the rewritten content after rapid changes answered out of order", async () => {
    const { client, reads } = manualClient()
    const { state } = setup(client)
    const first = state.load("a.ts")
    reads[0]!.answer.resolve(text("v1"))
    await first
    state.onWatcher(event("a.ts", "change"))
    state.onWatcher(event("a.ts", "change"))
    reads[2]!.answer.resolve(text("v3"))
    reads[1]!.answer.resolve(text("v2"))
    await settle()
    expect(state.get("a.ts")?.content?.content).toBe("v3")
    expect(state.get("a.ts")?.loading).toBe(false)
  })
})
