import { describe, expect, it, vi } from "vitest"
import type { Session } from "../../sdk"
import { createPrefetchQueue, mergeById } from "./prefetch-queue"
import { archiveNeighbour, neighboursOf, stepIndex, stepNeighbours, unseenIndex } from "./session-navigation"
import { agentColor, childMapByParent, sortedRootSessions } from "./session-order"
import { activeSessionCount, resetArchiveText } from "./workspace-actions"
import { isExpanded, moveWorkspace, renameWrites, syncWorkspaceOrder, workspaceIds, workspaceLabel } from "./workspace-order"

const NOW = 1_000_000
const session = (id: string, updatedAgo: number, extra: Partial<Session> = {}): Session => ({
  id,
  title: id,
  directory: "/d",
  time: { created: NOW - updatedAgo, updated: NOW - updatedAgo },
  ...extra,
})

describe("sortedRootSessions", () => {
  it("lists recent sessions by id, then older ones newest first, without archived or child sessions", () => {
    const store = {
      path: { directory: "/d/" },
      session: [
        session("s5", 5 * 60_000),
        session("s4", 2 * 60_000),
        session("s2", 10_000),
        session("s1", 20_000),
        session("s3", 1_000, { time: { created: 0, updated: NOW, archived: NOW } }),
        session("s6", 1_000, { parentID: "s1" }),
        session("s7", 1_000, { directory: "/elsewhere" }),
      ],
    }
    expect(sortedRootSessions(store, NOW).map((item) => item.id)).toEqual(["s1", "s2", "s4", "s5"])
  })

  it("maps parents to their children", () => {
    const map = childMapByParent([session("a", 0), session("b", 0, { parentID: "a" }), session("c", 0, { parentID: "a" })])
    expect(Object.fromEntries(map)).toEqual({ a: ["b", "c"] })
  })

  it.each([
    ["build", undefined, "var(--icon-agent-build-base)"],
    ["Plan", undefined, "var(--icon-agent-plan-base)"],
    ["custom", "#ff0000", "#ff0000"],
    ["custom", undefined, undefined],
  ])("agent %s with colour %s → %s", (name, color, expected) => expect(agentColor(name, color)).toBe(expected))
})

describe("stepping through sessions", () => {
  it.each([
    ["next from the last wraps to the first", 3, 2, 1, 0],
    ["next with no session shown goes to the first", 3, -1, 1, 0],
    ["previous with no session shown goes to the last", 3, -1, -1, 2],
    ["previous from the first wraps to the last", 3, 0, -1, 2],
    ["an empty list goes nowhere", 0, -1, 1, -1],
  ])("%s", (_name, length, current, step, target) => expect(stepIndex(length, current, step)).toBe(target))

  it("prefetches the neighbour ahead first", () => {
    expect(stepNeighbours(5, 2, 1)).toEqual({ high: 3, low: 1 })
    expect(stepNeighbours(5, 2, -1)).toEqual({ high: 1, low: 3 })
    expect(stepNeighbours(5, 4, 1)).toEqual({ high: undefined, low: 3 })
  })

  it.each([
    ["the next and the previous of the shown one", "c", ["d", "b"]],
    ["only the next at the list's start", "a", ["b"]],
    ["only the previous at its end", "e", ["d"]],
    ["the first two in the new-session view", undefined, ["a", "b"]],
    ["none for a session not listed", "zz", []],
  ])("prefetches around the shown session: %s", (_name, shown, expected) => {
    const list = ["a", "b", "c", "d", "e"].map((id) => ({ id }))
    expect(neighboursOf(list, shown).map((item) => item.id)).toEqual(expected)
  })

  it.each([
    ["skips seen sessions", [false, false, true, false], 0, 1, 2],
    ["wraps around the end", [true, false, false, false], 2, 1, 0],
    ["finds none when nothing is unseen", [false, false, false], 0, 1, -1],
    ["starts at the first when nothing is shown", [true, false, false], -1, 1, 0],
    ["goes backwards from the last when nothing is shown", [false, false, true], -1, -1, 2],
    ["comes back to the current one when only it is unseen", [false, true, false], 1, 1, 1],
  ])("unseen stepping %s", (_name, flags, current, step, target) =>
    expect(unseenIndex(flags.length, current, step, (index) => flags[index]!)).toBe(target),
  )

  it.each([
    ["the next root session", "b", "c"],
    ["the previous one after the last", "d", "c"],
    ["skipping archived and child sessions", "a", "c"],
    ["nothing for an unknown id", "zz", undefined],
  ])("archiving moves to %s", (_name, id, next) => {
    const sessions = [
      { id: "a", time: {} },
      { id: "b", time: {} },
      { id: "b2", time: { archived: 1 } },
      { id: "b3", parentID: "a", time: {} },
      { id: "c", time: {} },
      { id: "d", time: {} },
    ]
    const withoutB = id === "a" ? sessions.filter((item) => item.id !== "b") : sessions
    expect(archiveNeighbour(withoutB, id)).toBe(next)
  })

  it("archiving the only session has no neighbour", () => {
    expect(archiveNeighbour([{ id: "a", time: {} }], "a")).toBeUndefined()
  })
})

describe("workspace order", () => {
  it.each([
    ["keeps stored ones, puts new ones after the root", ["/r", "/s1", "/s3"], ["/r", "/s2", "/s1"], ["/r", "/s3", "/s1"]],
    ["takes the given order without a stored one", ["/r", "/s1"], undefined, ["/r", "/s1"]],
    ["puts the root first even when stored later", ["/r", "/s1"], ["/s1", "/r"], ["/r", "/s1"]],
  ])("%s", (_name, directories, stored, expected) => expect(syncWorkspaceOrder("/r", directories, stored)).toEqual(expected))

  it("places a workspace being prepared right after the root, and last once it is ready", () => {
    const input = { root: "/r", sandboxes: ["/s1", "/s2"], stored: ["/r", "/s1", "/s2"], extra: "/new" }
    expect(workspaceIds({ ...input, readiness: () => ({ status: "pending" }) })).toEqual(["/r", "/new", "/s1", "/s2"])
    expect(workspaceIds({ ...input, readiness: () => ({ status: "ready" }) })).toEqual(["/r", "/s1", "/s2", "/new"])
    // Once listed, the position stored at creation holds.
    expect(workspaceIds({ root: "/r", sandboxes: ["/s1", "/s2", "/new"], stored: ["/r", "/new", "/s1", "/s2"] })).toEqual([
      "/r",
      "/new",
      "/s1",
      "/s2",
    ])
  })

  it("dragging the third section onto the first stores an order that begins with the third", () => {
    expect(moveWorkspace(["/r", "/s1", "/s2"], "/s2", "/r")).toEqual(["/s2", "/r", "/s1"])
  })
})

describe("workspace names", () => {
  const record = {
    workspaceName: { "/w/named": "Mine" },
    workspaceBranchName: { p1: { "feat/x": "Feature X" } },
  }
  it.each([
    ["a stored name (found by key)", "/w/named/", undefined, undefined, "Mine"],
    ["the branch's stored name", "/w/other", "feat/x", "p1", "Feature X"],
    ["the branch", "/w/other", "feat/y", "p1", "feat/y"],
    ["the folder's name", "/w/other/", undefined, undefined, "other"],
  ])("shows %s", (_name, directory, branch, projectID, label) =>
    expect(workspaceLabel(record, directory, branch, projectID)).toBe(label),
  )

  it.each([
    ["blank text", "   ", undefined],
    ["the branch name of an unnamed workspace", "feat/y", undefined],
    ["a new name", " Review ", { key: "/w/other", name: "Review", branch: { projectID: "p1", branch: "feat/y" } }],
  ])("renaming to %s", (_name, next, writes) =>
    expect(renameWrites(record, "/w/other/", next, "p1", "feat/y")).toEqual(writes),
  )

  it("expands only the root unless something is stored", () => {
    expect(isExpanded({ workspaceExpanded: {} }, "/r", "/r/")).toBe(true)
    expect(isExpanded({ workspaceExpanded: {} }, "/s", "/r")).toBe(false)
    expect(isExpanded({ workspaceExpanded: { "/s": true, "/r": false } }, "/s/", "/r")).toBe(true)
    expect(isExpanded({ workspaceExpanded: { "/r": false } }, "/r", "/r")).toBe(false)
  })
})

describe("prefetch queue", () => {
  function setup() {
    const loads: Array<{ id: string; done: () => void }> = []
    const queue = createPrefetchQueue({
      load: (_directory, id) => new Promise<void>((resolve) => loads.push({ id, done: resolve })),
      loaded: (_directory, id) => id === "cached",
    })
    return { queue, loads }
  }

  it("runs one load per directory and queues the rest, high requests in front", () => {
    const { queue, loads } = setup()
    for (const id of ["a", "b", "c", "d", "e", "f", "g"]) queue.prefetch("/d", id)
    expect(loads.map((load) => load.id)).toEqual(["a"])
    expect(queue.waiting("/d")).toEqual(["b", "c", "d", "e", "f", "g"])
    // Six wait: a seventh "high" request enters at the front and the last waiting one is dropped.
    queue.prefetch("/d", "h", "high")
    expect(queue.waiting("/d")).toEqual(["h", "b", "c", "d", "e", "f"])
  })

  it("skips loaded, running and waiting sessions, and sessions without a directory", () => {
    const { queue, loads } = setup()
    expect(queue.prefetch("/d", "cached")).toBe(false)
    expect(queue.prefetch(undefined, "x")).toBe(false)
    queue.prefetch("/d", "a")
    queue.prefetch("/d", "b")
    expect(queue.prefetch("/d", "a")).toBe(false)
    expect(queue.prefetch("/d", "b")).toBe(false)
    expect(loads).toHaveLength(1)
  })

  it("drops low requests beyond the ten remembered sessions, but not high ones", () => {
    const { queue } = setup()
    for (let index = 0; index < 10; index++) queue.prefetch("/d", `s${index}`)
    expect(queue.prefetch("/d", "late")).toBe(false)
    expect(queue.prefetch("/d", "urgent", "high")).toBe(true)
  })

  it("pumps the next one when a load ends, and a reset empties the waiting lists", async () => {
    const { queue, loads } = setup()
    queue.prefetch("/d", "a")
    queue.prefetch("/d", "b")
    queue.prefetch("/d", "c")
    const generation = queue.generation()
    loads[0]!.done()
    await vi.waitFor(() => expect(loads.map((load) => load.id)).toEqual(["a", "b"]))
    queue.reset()
    expect(queue.generation()).toBe(generation + 1)
    expect(queue.waiting("/d")).toEqual([])
    loads[1]!.done()
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(loads).toHaveLength(2)
  })

  it("merges received messages over stored ones, by id", () => {
    expect(
      mergeById(
        [
          { id: "m1", v: 1 },
          { id: "m3", v: 1 },
        ],
        [
          { id: "m2", v: 2 },
          { id: "m3", v: 2 },
        ],
      ),
    ).toEqual([
      { id: "m1", v: 1 },
      { id: "m2", v: 2 },
      { id: "m3", v: 2 },
    ])
  })
})

describe("reset dialog", () => {
  it.each([
    [[], { key: "workspace.reset.archived.none" }],
    [[{ time: {} }, { time: { archived: 1 } }], { key: "workspace.reset.archived.one" }],
    [[{ time: {} }, { time: {} }, { time: { archived: 1 } }], { key: "workspace.reset.archived.many", count: 2 }],
  ])("counts the sessions a reset archives in %j", (sessions, text) =>
    expect(resetArchiveText(activeSessionCount(sessions))).toEqual(text),
  )
})
