import { describe, expect, it } from "vitest"
import { getGreeting, projectIcon, projectName, recentProjects, shortenHome } from "./home-model"

describe("getGreeting", () => {
  it.each([
    [0, 0, "Good Morning"],
    [11, 59, "Good Morning"],
    [12, 0, "Good Afternoon"],
    [17, 59, "Good Afternoon"],
    [18, 0, "Good Evening"],
    [23, 59, "Good Evening"],
  ])("%i:%i → %s", (hour, minute, greeting) => {
    expect(getGreeting(new Date(2026, 11, 17, hour, minute))).toBe(greeting)
  })
})

describe("shortenHome", () => {
  it.each([
    ["/u/alice/x", "/u/alice", "~/x"],
    ["/u/alice", "/u/alice", "~"],
    ["/u/alice/x", "/u/alice/", "~/x"],
    ["/u/alice/x", "/u/al", "/u/alice/x"],
    ["/srv/u/alice/x", "/u/alice", "/srv/u/alice/x"],
    ["C:\\Users\\al\\code", "C:\\Users\\al", "~\\code"],
    ["/u/alice/x", "", "/u/alice/x"],
    ["/u/alice/x", undefined, "/u/alice/x"],
    ["/x", "/", "/x"],
  ])("%s with home %j → %s", (directory, home, shown) => {
    expect(shortenHome(directory, home)).toBe(shown)
  })
})

describe("recentProjects", () => {
  it("orders by update time, else creation time, newest first, and keeps five", () => {
    const projects = [
      { worktree: "/a", time: { created: 10 } },
      { worktree: "/b", time: { created: 5, updated: 60 } },
      { worktree: "/c", time: { created: 30 } },
      { worktree: "/d" },
      { worktree: "/e", time: { created: 40, updated: 50 } },
      { worktree: "/f", time: { created: 20 } },
    ]
    expect(recentProjects(projects).map((project) => project.worktree)).toEqual(["/b", "/e", "/c", "/f", "/a"])
  })
})

describe("project buttons", () => {
  it.each([
    ["/work/app", "app", "folder"],
    ["/work/app/", "app", "folder"],
    ["/", "Root Computer", "folder"],
    ["//", "Root Computer", "folder"],
    ["C:\\code\\ferncast-demo", "ferncast-demo", "code"],
  ])("%s is named %s with the icon %s", (directory, name, icon) => {
    expect(projectName(directory)).toBe(name)
    expect(projectIcon(directory)).toBe(icon)
  })
})
