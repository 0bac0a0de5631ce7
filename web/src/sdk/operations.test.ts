import { describe, expect, it } from "vitest"
import { pathParams } from "./client"
import { operations, type OperationSpec } from "./operations"

const entries = Object.entries(operations) as Array<[string, OperationSpec]>

describe("operation table", () => {
  it("holds the 98 operations in 29 groups", () => {
    expect(entries).toHaveLength(98)
    const groups = new Set(entries.map(([name]) => name.split(".").slice(0, -1).join(".")))
    expect(groups.size).toBe(29)
    expect([...groups].sort()).toEqual(
      [
        "global",
        "global.config",
        "auth",
        "project",
        "pty",
        "config",
        "tool",
        "worktree",
        "experimental.resource",
        "session",
        "part",
        "permission",
        "question",
        "provider",
        "provider.oauth",
        "find",
        "file",
        "mcp",
        "mcp.auth",
        "tui",
        "tui.control",
        "instance",
        "path",
        "vcs",
        "command",
        "app",
        "lsp",
        "formatter",
        "event",
      ].sort(),
    )
  })

  it("gives every argument exactly one place", () => {
    for (const [name, spec] of entries) {
      const places = [...pathParams(spec.path), ...(spec.query ?? []), ...(spec.body ?? [])]
      if (spec.wholeBody) places.push(spec.wholeBody)
      expect(new Set(places).size, name).toBe(places.length)
      expect(spec.body && spec.wholeBody, name).toBeFalsy()
    }
  })

  it("has unique method and path pairs", () => {
    const keys = entries.map(([, spec]) => `${spec.method} ${spec.path}`)
    expect(new Set(keys).size).toBe(keys.length)
  })

  it("marks the two event streams", () => {
    expect(entries.filter(([, spec]) => spec.stream).map(([name]) => name)).toEqual(["global.event", "event.subscribe"])
  })

  it("names no operation that is also a group", () => {
    const names = new Set(entries.map(([name]) => name))
    for (const [name] of entries) {
      const segments = name.split(".")
      for (let i = 1; i < segments.length; i++) expect(names.has(segments.slice(0, i).join("."))).toBe(false)
    }
  })
})
