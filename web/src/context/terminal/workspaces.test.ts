import { createRoot, createSignal } from "solid-js"
import { describe, expect, it, vi } from "vitest"
import { fakePlatform } from "../platform.fake"
import { workspaceStorage } from "../persist"
import { cycledId, migrateTitleNumbers, movedTab, nextTitleNumber, withoutExitedTab, withoutTab } from "./record"
import { createTerminalWorkspaces, type PtyClient, WORKSPACE_CACHE_LIMIT } from "./workspaces"

const tick = () => new Promise((resolve) => setTimeout(resolve, 0))

describe("numbering", () => {
  it.each([
    ["defaults numbered 1 and 3", [{ title: "Terminal 1" }, { title: "Terminal 3" }], 2],
    ["no tabs", [], 1],
    ["a renamed tab keeps its number", [{ title: "build", titleNumber: 1 }], 2],
    ["a title that only looks numbered", [{ title: "Terminal 01" }, { title: "Terminal 1x" }, { title: "terminal 1" }], 1],
    ["an invalid titleNumber falls back to the title", [{ title: "Terminal 1", titleNumber: 0 }], 2],
  ])("%s", (_name, records, expected) => {
    expect(nextTitleNumber(records)).toBe(expected)
  })

  it("migrates default titles once and leaves everything else alone", () => {
    const records = [
      { id: "a", title: "Terminal 4" },
      { id: "b", title: "mine" },
      { id: "c", title: "Terminal 2", titleNumber: 7 },
    ]
    expect(migrateTitleNumbers(records)).toEqual([
      { id: "a", title: "Terminal 4", titleNumber: 4 },
      { id: "b", title: "mine" },
      { id: "c", title: "Terminal 2", titleNumber: 7 },
    ])
    expect(migrateTitleNumbers([{ id: "b", title: "mine" }])).toBeUndefined()
  })
})

describe("tab list edits", () => {
  const three = { all: [{ id: "a", title: "" }, { id: "b", title: "" }, { id: "c", title: "" }], active: "b" }

  it.each([
    ["the active middle tab activates the one before it", "b", "b", "a"],
    ["the active first tab activates the new first", "a", "a", "b"],
    ["an inactive tab keeps the active one", "b", "c", "b"],
  ])("closing: %s", (_name, active, closed, expected) => {
    const next = withoutTab({ ...three, active }, closed)
    expect(next.all.map((record) => record.id)).not.toContain(closed)
    expect(next.active).toBe(expected)
  })

  it("an exited active tab activates the first remaining; an unknown id changes nothing", () => {
    expect(withoutExitedTab({ ...three, active: "c" }, "c").active).toBe("a")
    const state = { ...three }
    expect(withoutExitedTab(state, "zz")).toBe(state)
  })

  it("cycles with wrap-around, and not without an active tab", () => {
    expect(cycledId({ ...three, active: "c" }, 1)).toBe("a")
    expect(cycledId({ ...three, active: "a" }, -1)).toBe("c")
    expect(cycledId({ ...three, active: undefined }, 1)).toBeUndefined()
  })

  it("moves a tab, clamping the index", () => {
    expect(movedTab(three.all, "a", 2).map((record) => record.id)).toEqual(["b", "c", "a"])
    expect(movedTab(three.all, "c", -4).map((record) => record.id)).toEqual(["c", "a", "b"])
    expect(movedTab(three.all, "zz", 0)).toBe(three.all)
  })
})

function fakePty() {
  let next = 0
  const removed: string[] = []
  const updates: unknown[] = []
  const pty = {
    fail: false,
    titleless: false,
    removed,
    updates,
    create: vi.fn(async (input: { title: string }) => {
      if (pty.fail) throw new Error("boom")
      next += 1
      return { data: { id: `pty_${next}`, title: pty.titleless ? "" : input.title } }
    }),
    update: vi.fn(async (input: unknown) => void updates.push(input)),
    remove: vi.fn(async (input: { ptyID: string }) => void removed.push(input.ptyID)),
  }
  return pty satisfies PtyClient & Record<string, unknown>
}

function setup(stored?: Record<string, string>, segment = "ZW5j") {
  const platform = fakePlatform()
  for (const [key, value] of Object.entries(stored ?? {})) {
    const [file, name] = key.split("|") as [string, string]
    platform.storage(file).data.set(name, value)
  }
  const pty = fakePty()
  const log = vi.fn()
  const [dir, setDir] = createSignal(segment)
  let dispose!: () => void
  const terminals = createRoot((d) => {
    dispose = d
    return createTerminalWorkspaces({
      storage: (name) => platform.storage(name),
      pty: () => pty,
      segment: dir,
      sessionID: () => "ses_1",
      log,
    })
  })
  return { platform, pty, log, terminals, setDir, dispose }
}

async function ready(terminals: { ready(): boolean }) {
  for (let i = 0; i < 20 && !terminals.ready(); i++) await tick()
  expect(terminals.ready()).toBe(true)
}

describe("createTerminalWorkspaces", () => {
  it("creates numbered tabs, persists them, and takes no number twice for quick repeats", async () => {
    const { terminals, platform, pty } = setup()
    await ready(terminals)
    await Promise.all([terminals.new(), terminals.new()])
    expect(pty.create.mock.calls.map(([input]) => input.title).sort()).toEqual(["Terminal 1", "Terminal 2"])
    expect(terminals.all().map((record) => record.titleNumber).sort()).toEqual([1, 2])
    expect(terminals.active()).toBe(terminals.all()[1]!.id)
    const saved = JSON.parse(platform.storage(workspaceStorage("ZW5j")).data.get("workspace:terminal")!)
    expect(saved.all).toHaveLength(2)
  })

  it("falls back to the plain title, and a failed create changes nothing", async () => {
    const { terminals, pty, log } = setup()
    await ready(terminals)
    pty.titleless = true
    await terminals.new()
    expect(terminals.all()[0]).toMatchObject({ title: "Terminal", titleNumber: 1 })
    pty.fail = true
    await terminals.new()
    expect(terminals.all()).toHaveLength(1)
    expect(log).toHaveBeenCalledWith("Failed to create terminal", expect.any(Error))
  })

  it("moves the legacy session key and migrates numbering", async () => {
    const legacy = JSON.stringify({ all: [{ id: "pty_old", title: "Terminal 3" }], active: "pty_old" })
    const { terminals, platform } = setup({ "default.dat|ZW5j/terminal/ses_1.v1": legacy })
    await ready(terminals)
    await tick()
    expect(terminals.all()).toEqual([{ id: "pty_old", title: "Terminal 3", titleNumber: 3 }])
    expect(terminals.active()).toBe("pty_old")
    const saved = JSON.parse(platform.storage(workspaceStorage("ZW5j")).data.get("workspace:terminal")!)
    expect(saved.all[0].titleNumber).toBe(3)
  })

  it("clone keeps the screen and place, takes the old number, and removes the old PTY", async () => {
    const stored = JSON.stringify({
      all: [
        { id: "one", title: "Terminal 1", titleNumber: 1 },
        { id: "two", title: "", titleNumber: 2, buffer: "screen", tail: "tail" },
      ],
      active: "two",
    })
    const { terminals, pty } = setup({ [`${workspaceStorage("ZW5j")}|workspace:terminal`]: stored })
    await ready(terminals)
    pty.titleless = true
    await terminals.clone("two")
    const record = terminals.all()[1]!
    expect(record).toMatchObject({ id: "pty_1", title: "", titleNumber: 2, buffer: "screen", tail: "tail" })
    expect(terminals.active()).toBe("pty_1")
    expect(pty.removed).toEqual(["two"])

    pty.fail = true
    await terminals.clone("one")
    expect(terminals.all().map((r) => r.id)).toEqual(["one", "pty_1"])
    expect(pty.removed).toEqual(["two"])
  })

  it("update merges fields and sends the title with the size only when both are given", async () => {
    const { terminals, pty } = setup()
    await ready(terminals)
    await terminals.new()
    const id = terminals.all()[0]!.id
    terminals.update({ id, title: "build" })
    terminals.update({ id, rows: 30, cols: 100, buffer: "x" })
    terminals.update({ id: "gone", title: "ghost" })
    await tick()
    expect(pty.updates).toEqual([
      { ptyID: id, title: "build" },
      { ptyID: id, title: "build", size: { rows: 30, cols: 100 } },
    ])
    expect(terminals.all()[0]).toMatchObject({ title: "build", buffer: "x", titleNumber: 1 })
  })

  it("close removes the PTY even when the server refuses, and exits of unknown ids change nothing", async () => {
    const { terminals, pty, log } = setup()
    await ready(terminals)
    await terminals.new()
    await terminals.new()
    const [first, second] = terminals.all().map((r) => r.id)
    terminals.exited("unknown")
    expect(terminals.all()).toHaveLength(2)
    pty.remove.mockRejectedValueOnce(new Error("gone"))
    terminals.close(second!)
    await tick()
    expect(terminals.all().map((r) => r.id)).toEqual([first])
    expect(terminals.active()).toBe(first)
    expect(log).toHaveBeenCalledWith("Failed to close terminal", expect.any(Error))
    terminals.exited(first!)
    expect(terminals.all()).toEqual([])
    expect(terminals.active()).toBeUndefined()
  })

  it("keeps at most 20 workspaces, most recently used last", async () => {
    const { terminals, setDir, dispose } = setup()
    for (let i = 0; i <= WORKSPACE_CACHE_LIMIT + 2; i++) {
      setDir(`dir${i}`)
      terminals.all()
    }
    expect(terminals.cached()).toBe(WORKSPACE_CACHE_LIMIT)
    terminals.dispose()
    expect(terminals.cached()).toBe(0)
    dispose()
  })
})
