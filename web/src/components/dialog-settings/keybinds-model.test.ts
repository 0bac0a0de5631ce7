import { describe, expect, it } from "vitest"
import type { CommandOption } from "../../context/command-types"
import { conflictsOf, conflictTable, groupFor, shortcutCommands, shortcutSections } from "./keybinds-model"

describe("groupFor", () => {
  it.each([
    ["command.palette", "General"],
    ["terminal.toggle", "Terminal"],
    ["model.choose", "Model and agent"],
    ["agent.cycle", "Model and agent"],
    ["mcp.toggle", "Model and agent"],
    ["file.open", "Navigation"],
    ["fileTree.toggle", "Navigation"],
    ["prompt.focus", "Prompt"],
    ["session.new", "Session"],
    ["message.next", "Session"],
    ["permissions.autoaccept", "Session"],
    ["steps.toggle", "Session"],
    ["review.toggle", "Session"],
    ["theme.cycle", "General"],
    ["terminalish", "General"],
  ])("%s → %s", (id, group) => expect(groupFor(id)).toBe(group))
})

const option = (id: string, title: string, keybind?: string): CommandOption => ({ id, title, category: "C", keybind })

describe("the shortcut list", () => {
  const catalog = [
    { id: "session.new", title: "New session (catalog)", category: "Session", keybind: "mod+shift+s" },
    { id: "session.undo", title: "Undo", category: "Session", keybind: "mod+z" },
  ]
  const options = [option("suggested.session.new", "copy"), option("session.new", "New session", "mod+shift+s"), option("theme.cycle", "Cycle theme", "mod+t")]

  it("lists the palette, the catalog, the options (titles win) and unknown overrides by id", () => {
    const commands = shortcutCommands("Command palette", catalog, options, { "plugin.mystery": "mod+m" })
    expect(commands).toEqual([
      { id: "command.palette", title: "Command palette", group: "General" },
      { id: "session.new", title: "New session", group: "Session" },
      { id: "session.undo", title: "Undo", group: "Session" },
      { id: "theme.cycle", title: "Cycle theme", group: "General" },
      { id: "plugin.mystery", title: "plugin.mystery", group: "General" },
    ])
  })

  it("groups in display order, sorted by title, and filters on title and shown keybind", () => {
    const commands = shortcutCommands("Command palette", catalog, options, {})
    const shown = (id: string) => ({ "theme.cycle": "Ctrl+T", "session.undo": "Ctrl+Z" })[id] ?? ""
    expect(shortcutSections(commands, "", shown).map((section) => [section.group, section.commands.map((c) => c.title)])).toEqual([
      ["General", ["Command palette", "Cycle theme"]],
      ["Session", ["New session", "Undo"]],
    ])
    expect(shortcutSections(commands, " CTRL+Z ", shown).map((section) => section.commands.map((c) => c.id))).toEqual([["session.undo"]])
    expect(shortcutSections(commands, "zzzz", shown)).toEqual([])
  })
})

describe("conflicts", () => {
  const commands = shortcutCommands("Command palette", [], [option("session.new", "New session"), option("theme.cycle", "Cycle theme")], {})
  const keybinds: Record<string, string | undefined> = { "session.new": "mod+shift+s", "theme.cycle": "ctrl+t, mod+alt+t" }
  const table = conflictTable(commands, (id) => keybinds[id], undefined, false)

  it.each([
    ["another command's key", "session.new", "mod+t", ["theme.cycle"]],
    ["a second alternative", "session.new", "ctrl+alt+t", ["theme.cycle"]],
    ["the palette's default", "theme.cycle", "ctrl+shift+p", ["command.palette"]],
    ["the command's own key", "session.new", "ctrl+shift+s", []],
    ["a free key", "session.new", "mod+shift+x", []],
  ])("%s", (_, id, text, expected) => expect(conflictsOf(table, id, text, false)).toEqual(expected))
})
