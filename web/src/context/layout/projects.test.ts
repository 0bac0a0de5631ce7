import { describe, expect, it } from "vitest"
import type { Project } from "../../sdk"
import {
  AVATAR_COLORS,
  assignColours,
  decorateProject,
  foldSandboxes,
  getAvatarColors,
  type LayoutProject,
  rootFor,
  sandboxOwners,
} from "./projects"

const project = (id: string, worktree: string, extra: Partial<Project> = {}): Project => ({ id, worktree, ...extra })

describe("rootFor", () => {
  const owners = sandboxOwners([
    project("p1", "/app", { sandboxes: ["/app-sb1", "/app-sb2"] }),
    project("p2", "/app-sb1", { sandboxes: ["/app-sb1-nested"] }),
    project("p3", "/a", { sandboxes: ["/b"] }),
    project("p4", "/b", { sandboxes: ["/a"] }),
  ])
  it.each([
    ["a project's own directory", "/app", "/app"],
    ["a sandbox", "/app-sb2", "/app"],
    ["a sandbox of a sandbox", "/app-sb1-nested", "/app"],
    ["an unknown directory", "/elsewhere", "/elsewhere"],
    ["one side of a cycle", "/a", "/a"],
    ["the other side of a cycle", "/b", "/b"],
  ])("%s", (_name, directory, expected) => {
    expect(rootFor(owners, directory)).toBe(expected)
  })

  it("answers the directory when nothing has sandboxes", () => {
    expect(rootFor(new Map(), "/x")).toBe("/x")
  })
})

describe("foldSandboxes", () => {
  const owners = sandboxOwners([project("p1", "/app", { sandboxes: ["/sb1", "/sb2"] }), project("p2", "/lib", { sandboxes: ["/lib-sb"] })])
  const root = (directory: string) => rootFor(owners, directory)

  it("closes sandboxes, opens each missing root once, and expands a root whose sandbox was expanded", () => {
    const plan = foldSandboxes(
      [
        { worktree: "/sb1", expanded: false },
        { worktree: "/sb2", expanded: true },
        { worktree: "/lib-sb", expanded: false },
        { worktree: "/lib", expanded: false },
        { worktree: "/other", expanded: true },
      ],
      root,
    )
    expect(plan).toEqual({ close: ["/sb1", "/sb2", "/lib-sb"], open: ["/app"], expand: ["/app"] })
  })

  it("leaves a list of roots alone", () => {
    expect(foldSandboxes([{ worktree: "/app", expanded: true }], root)).toEqual({ close: [], open: [], expand: [] })
  })
})

describe("decorateProject", () => {
  const entry = { worktree: "/app", expanded: true }
  const projects = [project("p1", "/app", { name: "App", icon: { url: "/icon.png", color: "mint" } }), project("global", "/")]

  it("combines the entry with the project of the directory's id, and the stored override", () => {
    expect(decorateProject(entry, projects, { projectID: "p1", icon: "data:stored" })).toMatchObject({
      id: "p1",
      name: "App",
      worktree: "/app",
      expanded: true,
      icon: { url: "/icon.png", override: "data:stored", color: "mint" },
    })
  })

  it("finds the project by worktree while the directory's id is unknown", () => {
    expect(decorateProject(entry, projects, { projectID: "" }).id).toBe("p1")
  })

  it("takes the metadata of a global directory", () => {
    const meta = { name: "Scratch", commands: { start: "make" }, icon: { color: "lime", override: "x" } }
    const decorated = decorateProject({ worktree: "/tmp/scratch", expanded: false }, projects, { projectID: "global", meta })
    expect(decorated).toMatchObject({ id: "global", name: "Scratch", commands: { start: "make" }, worktree: "/tmp/scratch" })
    expect(decorated.icon).toEqual({ url: undefined, override: "x", color: "lime" })
  })

  it("takes the metadata of a directory without a project once it sets something", () => {
    const bare = { worktree: "/new", expanded: false }
    expect(decorateProject(bare, projects, { projectID: "" }).id).toBeUndefined()
    expect(decorateProject(bare, projects, { projectID: "", meta: { name: "New" } })).toMatchObject({ id: "global", name: "New" })
  })
})

describe("getAvatarColors", () => {
  it.each([
    ["mint", { background: "var(--avatar-background-mint)", foreground: "var(--avatar-text-mint)" }],
    ["teal", { background: "var(--surface-info-base)", foreground: "var(--text-base)" }],
    [undefined, { background: "var(--surface-info-base)", foreground: "var(--text-base)" }],
  ])("%s", (name, expected) => expect(getAvatarColors(name)).toEqual(expected))
})

describe("assignColours", () => {
  const entry = (worktree: string, id?: string, color?: string): LayoutProject => ({ worktree, expanded: false, id, icon: { color } })

  it("gives seven projects six distinct colours and one repeat, and sends each once", () => {
    const entries = Array.from({ length: 7 }, (_, index) => entry(`/p${index}`, `id${index}`))
    const assigned = new Map<string, string>()
    const sent = new Map<string, string>()
    const sends = assignColours(entries, assigned, sent, () => 0.99)
    const colours = entries.map((item) => assigned.get(item.worktree))
    expect(new Set(colours.slice(0, 6))).toEqual(new Set(AVATAR_COLORS))
    expect(AVATAR_COLORS).toContain(colours[6])
    expect(sends).toHaveLength(7)
    expect(assignColours(entries, assigned, sent, () => 0)).toEqual([])
  })

  it("avoids colours in use, and sends nothing for a project without an id", () => {
    const assigned = new Map<string, string>()
    const sent = new Map<string, string>()
    const entries = [...AVATAR_COLORS.slice(0, 5).map((color, index) => entry(`/own${index}`, `o${index}`, color)), entry("/bare")]
    expect(assignColours(entries, assigned, sent, () => 0.5)).toEqual([])
    expect(assigned.get("/bare")).toBe("lime")
  })

  it("sends again a colour whose send was forgotten, and forgets one that became the project's own", () => {
    const assigned = new Map<string, string>()
    const sent = new Map<string, string>()
    const entries = [entry("/a", "pa")]
    const [first] = assignColours(entries, assigned, sent, () => 0)
    expect(first).toEqual({ directory: "/a", projectID: "pa", color: "pink" })
    sent.delete("/a")
    expect(assignColours(entries, assigned, sent, () => 0)).toEqual([first])
    assignColours([entry("/a", "pa", "pink")], assigned, sent, () => 0)
    expect(sent.has("/a")).toBe(false)
  })
})
