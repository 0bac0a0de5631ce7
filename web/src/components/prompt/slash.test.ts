import { describe, expect, it } from "vitest"
import type { CommandOption } from "../../context/command-types"
import type { Command } from "../../sdk/types"
import { filterSlash, slashBadge, slashEntries, stepActive } from "./slash"

const server: Command[] = [
  { name: "review", description: "Review the changes", source: "command" },
  { name: "deploy-notes", source: "skill" },
  { name: "issues", source: "mcp" },
  { name: "legacy" },
]
const option = (id: string, extra: Partial<CommandOption> = {}): CommandOption => ({ id, title: id, category: "Session", ...extra })
const app: CommandOption[] = [
  option("session.new", { slash: "new", title: "New session", keybind: "mod+shift+s" }),
  option("session.undo", { slash: "undo", disabled: true }),
  option("suggested.session.share", { slash: "share" }),
  option("theme.cycle"),
  option("session.compact", { slash: "compact", title: "Compact session" }),
]

describe("the '/' entries", () => {
  it("lists the server's commands first, then enabled application commands with a slash trigger", () => {
    expect(slashEntries(server, app).map((entry) => `${entry.type}:${entry.id}:/${entry.trigger}`)).toEqual([
      "custom:custom.review:/review",
      "custom:custom.deploy-notes:/deploy-notes",
      "custom:custom.issues:/issues",
      "custom:custom.legacy:/legacy",
      "builtin:session.new:/new",
      "builtin:session.compact:/compact",
    ])
  })

  it.each([
    ["custom.review", undefined],
    ["custom.deploy-notes", "skill"],
    ["custom.issues", "mcp"],
    ["custom.legacy", "custom"],
    ["session.new", undefined],
  ])("%s wears the badge %s", (id, badge) => {
    const entry = slashEntries(server, app).find((item) => item.id === id)!
    expect(slashBadge(entry)).toBe(badge)
  })

  it.each([
    ["rev", ["custom.review"]],
    ["comp", ["session.compact"]],
    ["", slashEntries(server, app).map((entry) => entry.id)],
    ["zzz", []],
  ])("filters %j on trigger and title", (query, expected) => {
    expect(filterSlash(slashEntries(server, app), query).map((entry) => entry.id)).toEqual(expected)
  })
})

describe("moving the active entry", () => {
  it.each([
    [undefined, 1, "a"],
    [undefined, -1, "c"],
    ["a", 1, "b"],
    ["c", 1, "a"],
    ["a", -1, "c"],
    ["gone", 1, "a"],
  ] as const)("from %s by %i lands on %s", (active, step, expected) => {
    expect(stepActive(["a", "b", "c"], active, step)).toBe(expected)
  })

  it("has nothing to move to in an empty list", () => {
    expect(stepActive([], undefined, 1)).toBeUndefined()
  })
})
