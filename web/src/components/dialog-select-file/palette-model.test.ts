import { describe, expect, it } from "vitest"
import type { CommandOption } from "../../context/command-types"
import {
  commandItems,
  directoryLabel,
  recentFiles,
  searchSessions,
  sessionAge,
  sessionDirectories,
  suggestedCommands,
  topFiles,
} from "./palette-model"

const option = (id: string, extra: Partial<CommandOption> = {}): CommandOption => ({ id, title: id, category: "C", ...extra })

describe("commands in the palette", () => {
  it("leaves out disabled options, suggested copies and the palette's own command", () => {
    const items = commandItems(
      [option("suggested.a"), option("a"), option("b", { disabled: true }), option("file.open"), option("c", { keybind: "mod+c" })],
      "Commands",
    )
    expect(items.map((item) => item.id)).toEqual(["command:a", "command:c"])
    expect(items[1]).toMatchObject({ category: "Commands", keybind: "mod+c" })
  })

  it("suggests the known commands in their order, else the first five", () => {
    const known = commandItems(["review.toggle", "x", "session.new", "terminal.toggle"].map((id) => option(id)), "C")
    expect(suggestedCommands(known).map((item) => item.option.id)).toEqual(["session.new", "terminal.toggle", "review.toggle"])
    const other = commandItems(["a", "b", "c", "d", "e", "f"].map((id) => option(id)), "C")
    expect(suggestedCommands(other).map((item) => item.option.id)).toEqual(["a", "b", "c", "d", "e"])
  })
})

describe("files for an empty query", () => {
  const pathFromTab = (tab: string) => (tab.startsWith("file://") ? tab.slice(7) : undefined)

  it("lists open file tabs, the active one first, skipping other tabs and repeats, at most five", () => {
    const tabs = ["file://a", "context", "file://b", "file://a", "file://c", "file://d", "file://e", "file://f"]
    expect(recentFiles(tabs, "file://c", pathFromTab)).toEqual(["c", "a", "b", "d", "e"])
    expect(recentFiles(tabs, "gone", pathFromTab)).toEqual(["a", "b", "c", "d", "e"])
  })

  it("takes the root's files, not folders, in path order, at most five", () => {
    const nodes = ["f", "b", "e", "a", "d", "c"].map((path) => ({ path, type: "file" }))
    expect(topFiles([{ path: "0-dir", type: "directory" }, ...nodes])).toEqual(["a", "b", "c", "d", "e"])
  })
})

describe("sessions", () => {
  const project = { worktree: "/p", sandboxes: ["/p-sb1", "/p-sb2", 4] }
  const texts = { local: "local", sandbox: "sandbox" }

  it.each([
    [project, "/p-sb1", ["/p", "/p-sb1", "/p-sb2"]],
    [project, "/elsewhere", ["/p", "/p-sb1", "/p-sb2", "/elsewhere"]],
    [undefined, "/lonely", ["/lonely"]],
    [project, undefined, []],
  ])("directories of %o from %s", (owner, current, expected) => expect(sessionDirectories(owner, current)).toEqual(expected))

  it.each([
    ["/p", "main", "local : main"],
    ["/p-sb1", undefined, "sandbox : p-sb1"],
    ["/", undefined, "sandbox : /"],
  ])("label of %s", (directory, branch, expected) => expect(directoryLabel(directory, project, branch, "/home/u", texts)).toBe(expected))

  it("keeps the sessions of the directories that answer when one fails, without repeats", async () => {
    const listed: Record<string, Array<{ id?: string; title?: string; time?: { updated?: number; archived?: number } }>> = {
      "/p": [{ id: "s1", title: "One", time: { updated: 5 } }, { id: "s1", title: "One again" }, { title: "no id" }],
      "/p-sb2": [{ id: "s2", title: "", time: { archived: 9 } }],
    }
    const items = await searchSessions(
      ["/p", "/p-sb1", "/p-sb2"],
      async (directory) => {
        if (directory === "/p-sb1") throw new Error("unreachable")
        return listed[directory] ?? []
      },
      (directory) => `label ${directory}`,
      "New session",
      "Session",
    )
    expect(items.map((item) => [item.id, item.title, item.description, item.archived])).toEqual([
      ["session:/p:s1", "One", "label /p", undefined],
      ["session:/p-sb2:s2", "New session", "label /p-sb2", 9],
    ])
  })

  it.each([
    [0, "Just now"],
    [59_999, "Just now"],
    [60_000, "1m ago"],
    [59 * 60_000 + 59_999, "59m ago"],
    [3_600_000, "1h ago"],
    [23 * 3_600_000 + 3_599_999, "23h ago"],
    [86_400_000 * 3 + 5, "3d ago"],
  ])("age after %i ms: %s", (elapsed, text) => expect(sessionAge(1_000_000_000 - elapsed, 1_000_000_000)).toBe(text))
})
