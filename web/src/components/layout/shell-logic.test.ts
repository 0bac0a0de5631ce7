import { describe, expect, it } from "vitest"
import type { LayoutProject } from "../../context/layout"
import {
  autoselect,
  createRequestMemory,
  cycleIndex,
  errorMessage,
  findCurrentProject,
  isLookingAt,
  projectLinkDirectory,
  projectPickerOptions,
} from "./shell-logic"
import { workspaceKey } from "./workspace-key"

describe("workspaceKey", () => {
  it.each([
    ["/work/app/", "/work/app"],
    ["/work/app//", "/work/app"],
    ["/work/app", "/work/app"],
    ["C:\\", "C:\\"],
    ["C://", "C:/"],
    ["C:\\\\", "C:\\"],
    ["D:/", "D:/"],
    ["//", "/"],
    ["\\\\", "\\"],
    ["/\\", "\\"],
    ["C:\\Users\\me\\", "C:\\Users\\me"],
  ])("%s → %s", (input, key) => expect(workspaceKey(input)).toBe(key))
})

describe("autoselect", () => {
  const listed = [{ worktree: "/a" }, { worktree: "/b" }]
  it.each([
    ["the remembered project among open ones", listed, "/b", { kind: "open", directory: "/b", listed: true }],
    ["the first when the remembered one is not open", listed, "/zzz", { kind: "open", directory: "/a", listed: true }],
    ["the first without a remembered one", listed, undefined, { kind: "open", directory: "/a", listed: true }],
    ["the remembered one when none is open", [], "/b", { kind: "open", directory: "/b", listed: false }],
    ["nothing (the home page) with neither", [], undefined, { kind: "none" }],
  ])("picks %s", (_name, projects, last, step) => expect(autoselect(projects, last)).toEqual(step))
})

describe("cycleIndex", () => {
  it.each([
    [3, 2, 1, 0], // "c" → "a"
    [3, 0, -1, 2],
    [3, 1, 1, 2],
    [3, -1, 1, 0], // an unknown current starts at 0 without stepping
    [3, -1, -1, 0],
    [0, 0, 1, -1],
  ])("length %i from %i by %i → %i", (length, current, step, next) => expect(cycleIndex(length, current, step)).toBe(next))
})

describe("findCurrentProject", () => {
  const projects = [
    { worktree: "/r", sandboxes: ["/r-s1"], expanded: true, icon: {} },
    { worktree: "/other", expanded: true, icon: {} },
  ] as unknown as LayoutProject[]
  const global = [
    { id: "p1", worktree: "/r" },
    { id: "p2", worktree: "/other" },
  ]
  it.each([
    ["a sandbox finds its owner", "/r-s1", undefined, "/r"],
    ["a worktree finds itself", "/other", undefined, "/other"],
    ["a directory of a known project id", "/r/sub", "p2", "/other"],
    ["an unknown directory finds nothing", "/nowhere", undefined, undefined],
    ["no directory finds nothing", undefined, "p1", undefined],
  ])("%s", (_name, directory, projectID, worktree) =>
    expect(findCurrentProject(projects, directory, projectID, global)?.worktree).toBe(worktree),
  )
})

describe("projectLinkDirectory", () => {
  it.each([
    ["ferncast://open-project?directory=%2Fwork%2Fapp", "/work/app"],
    ["ferncast://open-project?directory=", undefined],
    ["ferncast://open-project", undefined],
    ["ferncast://login?directory=/x", undefined],
    ["FERNCAST://open-project?directory=/x", undefined],
    ["larkspan://open-project?directory=/x", undefined],
    ["ferncast://open project?directory=/x", undefined],
  ])("%s → %s", (link, directory) => expect(projectLinkDirectory(link)).toBe(directory))
})

describe("request memory", () => {
  it("asks at 0, 3 and 6 seconds notice twice", () => {
    let now = 0
    const memory = createRequestMemory(() => now)
    const noticed = [0, 3_000, 6_000].map((time) => {
      now = time
      return memory.admit("/d:s1")
    })
    expect(noticed).toEqual([true, false, true])
  })

  it("keeps keys apart and forgets on request", () => {
    const memory = createRequestMemory(() => 0)
    expect(memory.admit("/d:s1")).toBe(true)
    expect(memory.admit("/d:s2")).toBe(true)
    memory.forget("/d:s1")
    expect(memory.admit("/d:s1")).toBe(true)
    expect(memory.admit("/d:s2")).toBe(false)
  })
})

describe("isLookingAt", () => {
  const event = { directory: "/d", sessionID: "child", parentID: "parent" }
  it.each([
    ["the session itself", { directory: "/d", sessionID: "child" }, true],
    ["its parent on screen", { directory: "/d", sessionID: "parent" }, true],
    ["another session", { directory: "/d", sessionID: "x" }, false],
    ["the same id in another directory", { directory: "/e", sessionID: "child" }, false],
    ["the new-session view", { directory: "/d" }, false],
  ])("%s → %s", (_name, route, looking) => expect(isLookingAt(route, event)).toBe(looking))
})

describe("errorMessage", () => {
  it.each([
    [{ data: { message: "branch exists" } }, "branch exists"],
    [new Error("boom"), "boom"],
    [{ data: {} }, "Request failed"],
    ["text", "Request failed"],
    [undefined, "Request failed"],
  ])("%j → %s", (error, text) => expect(errorMessage(error, "Request failed")).toBe(text))
})

describe("projectPickerOptions", () => {
  const t = (key: string) => `text of ${key}`
  it("titles the picker where the language has the text, else leaves the translated default title", () => {
    expect(projectPickerOptions("en", t)).toEqual({ title: "text of command.project.open", multiple: true })
    expect(projectPickerOptions("hi", t)).toEqual({ multiple: true })
  })
})
