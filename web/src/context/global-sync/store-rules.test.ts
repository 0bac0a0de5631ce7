import { createRoot } from "solid-js"
import { createStore, unwrap } from "solid-js/store"
import { describe, expect, it, vi } from "vitest"
import type { Provider, Session } from "../../sdk"
import { canDisposeDirectory, DIRECTORY_IDLE_MS, pickDirectoriesToEvict } from "./eviction"
import { patchItem, sameValue, setListById } from "./merge-list"
import { limitFor } from "./messages"
import { BUILTIN_MODEL_ID, builtinModel, normalizeProviderList } from "./providers"
import { isTransientError, retry } from "./retry"
import { RECENT_WINDOW_MS, sessionTotal, takeRecentSessions, trimSessions } from "./sessions"
import { SortedList } from "./sorted-list"
import { createWorktreeReadiness } from "./worktree-readiness"

const NOW = 1_800_000_000_000
const OLD = NOW - RECENT_WINDOW_MS - 1
const session = (id: string, updated = OLD, extra: Partial<Session> = {}): Session => ({
  id,
  title: id,
  time: { created: updated, updated },
  ...extra,
})
const ids = (sessions: Session[]) => sessions.map((item) => item.id)

describe("SortedList", () => {
  it("finds items and insertion points in code-unit order", () => {
    const list = [{ id: "B" }, { id: "a" }, { id: "c" }]
    expect(SortedList.search(list, "a")).toEqual({ found: true, index: 1 })
    expect(SortedList.search(list, "b")).toEqual({ found: false, index: 2 })
    expect(SortedList.search(list, "A")).toEqual({ found: false, index: 0 })
    expect(SortedList.insert(list, { id: "b" }).map((item) => item.id)).toEqual(["B", "a", "b", "c"])
  })
})

describe("setListById", () => {
  it("keeps unchanged items as they are, updates changed ones in place and takes in new ones", () => {
    createRoot((dispose) => {
      const [store, set] = createStore({ list: [{ id: "b", n: 1 }, { id: "c", n: 1 }] })
      const [b, c] = [store.list[0], store.list[1]]
      setListById(set as (...args: unknown[]) => void, ["list"], store.list, [{ id: "a", n: 0 }, { id: "b", n: 1 }, { id: "c", n: 2 }])
      expect(unwrap(store.list)).toEqual([{ id: "a", n: 0 }, { id: "b", n: 1 }, { id: "c", n: 2 }])
      expect(store.list[1]).toBe(b)
      expect(store.list[2]).toBe(c)
      dispose()
    })
  })

  it("patches an item member by member, dropping members it no longer has", () => {
    createRoot((dispose) => {
      const [store, set] = createStore({ item: { id: "p", text: "a", time: { start: 1 }, extra: true } as Record<string, unknown> })
      const time = store.item.time
      patchItem(set as (...args: unknown[]) => void, ["item"], unwrap(store.item), { id: "p", text: "ab", time: { start: 1 } })
      expect(unwrap(store.item)).toEqual({ id: "p", text: "ab", time: { start: 1 } })
      expect(store.item.time).toBe(time)
      dispose()
    })
  })

  it("compares JSON values deeply", () => {
    expect(sameValue({ a: [1, { b: "x" }] }, { a: [1, { b: "x" }] })).toBe(true)
    expect(sameValue({ a: [1, { b: "x" }] }, { a: [1, { b: "y" }] })).toBe(false)
    expect(sameValue({ a: 1 }, { a: 1, b: undefined })).toBe(false)
    expect(sameValue([1], { 0: 1 })).toBe(false)
  })
})

describe("trimSessions", () => {
  it("keeps the first roots by id, then recent roots, then children of kept roots, waiting or recent", () => {
    const sessions = [
      session("r5"),
      session("r1"),
      session("r2"),
      session("r3", NOW - 10),
      session("r4", NOW - 20),
      session("archived", NOW, { time: { created: NOW, updated: NOW, archived: NOW } }),
      session("c1", OLD, { parentID: "r1" }),
      session("c5", OLD, { parentID: "r5" }),
      session("c5-waiting", OLD, { parentID: "r5" }),
      session("c5-recent", NOW - 1, { parentID: "r5" }),
    ]
    const trimmed = trimSessions(sessions, {
      limit: 2,
      now: NOW,
      permission: { "c5-waiting": [{ id: "p", sessionID: "c5-waiting", permission: "edit", patterns: [], metadata: {} }] },
    })
    expect(ids(trimmed)).toEqual(["c1", "c5-recent", "c5-waiting", "r1", "r2", "r3", "r4"])
  })

  it("keeps at most 50 recent roots beyond the limit, most recently updated first", () => {
    const roots = Array.from({ length: 60 }, (_, index) => session(`r${String(index).padStart(2, "0")}`, NOW - 1000 + index))
    const trimmed = trimSessions(roots, { limit: 1, now: NOW })
    expect(trimmed).toHaveLength(51)
    expect(ids(trimmed)).not.toContain("r01")
    expect(ids(takeRecentSessions(roots, 2, OLD))).toEqual(["r59", "r58"])
  })
})

describe("sessionTotal", () => {
  it.each([
    [55, 55, 56],
    [40, 55, 40],
    [70, undefined, 70],
  ])("%i roots fetched with limit %s give %i", (roots, limit, total) => {
    expect(sessionTotal(roots, limit)).toBe(total)
  })
})

describe("limitFor", () => {
  it.each([
    [0, 400],
    [1, 400],
    [400, 400],
    [401, 800],
    [1200, 1200],
  ])("%i gives %i", (count, limit) => expect(limitFor(count)).toBe(limit))
})

describe("retry", () => {
  it("tries a transient failure three times, waiting 500 ms and 1,000 ms", async () => {
    const waits: number[] = []
    const task = vi.fn(async () => {
      throw new TypeError("Failed to fetch")
    })
    await expect(retry(task, { sleep: async (ms) => void waits.push(ms) })).rejects.toThrow("Failed to fetch")
    expect(task).toHaveBeenCalledTimes(3)
    expect(waits).toEqual([500, 1000])
  })

  it("passes a server's error on at once, and answers a late success", async () => {
    const serverError = { name: "UnknownError", data: { message: "Internal Server Error" } }
    const failing = vi.fn(async () => {
      throw serverError
    })
    await expect(retry(failing, { sleep: async () => {} })).rejects.toBe(serverError)
    expect(failing).toHaveBeenCalledOnce()

    let calls = 0
    const flaky = async () => {
      if (++calls < 3) throw new Error("read ECONNRESET")
      return "ok"
    }
    await expect(retry(flaky, { sleep: async () => {} })).resolves.toBe("ok")
  })

  it.each([
    ["Load failed", true],
    ["The network connection was lost.", true],
    ["socket hang up", true],
    ["connect ETIMEDOUT", true],
    ["Session not found", false],
  ])("isTransientError(%j) is %s", (text, transient) => {
    expect(isTransientError(new Error(text))).toBe(transient)
    expect(isTransientError(text)).toBe(transient)
  })
})

describe("pickDirectoriesToEvict", () => {
  const stores = (count: number) => new Map(Array.from({ length: count }, (_, index) => [`/d${index}`, NOW - 1000 + index]))

  it("with 31 stores disposes the least recently used one", () => {
    expect(pickDirectoriesToEvict({ lastAccess: stores(31), isPinned: () => false, now: NOW })).toEqual(["/d0"])
    expect(pickDirectoriesToEvict({ lastAccess: stores(30), isPinned: () => false, now: NOW })).toEqual([])
  })

  it("never disposes a pinned store, however old; idle ones go after 20 minutes", () => {
    const lastAccess = stores(31)
    lastAccess.set("/old", NOW - DIRECTORY_IDLE_MS)
    lastAccess.set("/pinned", 0)
    const picked = pickDirectoriesToEvict({ lastAccess, isPinned: (directory) => directory === "/pinned", now: NOW })
    expect(picked).toEqual(["/old", "/d0"])
  })

  it("counts only the stores nothing holds: 50 pinned projects leave the last project's workspaces alone", () => {
    const lastAccess = stores(55)
    const picked = pickDirectoriesToEvict({ lastAccess, isPinned: (directory) => Number(directory.slice(2)) >= 5, now: NOW })
    expect(picked).toEqual([])
  })

  it("canDisposeDirectory needs an unpinned, idle store", () => {
    const idle = { exists: true, pinned: false, bootstrapping: false, loadingSessions: false }
    expect(canDisposeDirectory(idle)).toBe(true)
    for (const busy of ["exists", "pinned", "bootstrapping", "loadingSessions"] as const) {
      expect(canDisposeDirectory({ ...idle, [busy]: busy === "exists" ? false : true })).toBe(false)
    }
  })
})

describe("normalizeProviderList", () => {
  const provider = (id: string, models: Provider["models"]): Provider => ({ id, name: id, models })

  it("puts the built-in provider first when there is none, and drops deprecated models", () => {
    const list = normalizeProviderList({
      all: [provider("anthropic", { old: { id: "old", name: "Old", status: "deprecated" }, new: { id: "new", name: "New" } })],
      connected: ["anthropic"],
      default: { anthropic: "new" },
    })
    expect(list.all.map((item) => item.id)).toEqual(["openrouter", "anthropic"])
    expect(Object.keys(list.all[1]!.models)).toEqual(["new"])
    expect(list.all[0]!.models[BUILTIN_MODEL_ID]).toEqual(builtinModel())
    expect(list.connected).toEqual(["anthropic", "openrouter"])
    expect(list.default).toEqual({ anthropic: "new", openrouter: BUILTIN_MODEL_ID })
  })

  it("keeps an openrouter provider that has the model, completing connected and default", () => {
    const own = { ...builtinModel(), name: "Own name" }
    const list = normalizeProviderList({ all: [provider("openrouter", { [BUILTIN_MODEL_ID]: own })], connected: [], default: {} })
    expect(list.all).toEqual([provider("openrouter", { [BUILTIN_MODEL_ID]: own })])
    expect(list.connected).toEqual(["openrouter"])
    expect(list.default).toEqual({ openrouter: BUILTIN_MODEL_ID })
  })

  it("adds the model to an openrouter provider without it, and makes a failed list the built-in one", () => {
    const list = normalizeProviderList({ all: [provider("openrouter", {})], connected: ["openrouter"], default: { openrouter: "x" } })
    expect(Object.keys(list.all[0]!.models)).toEqual([BUILTIN_MODEL_ID])
    expect(list.default.openrouter).toBe("x")
    expect(normalizeProviderList().all.map((item) => item.id)).toEqual(["openrouter"])
  })
})

describe("worktreeReadiness", () => {
  it("answers a settled state at once and settles the one waiter", async () => {
    const readiness = createWorktreeReadiness()
    readiness.failed("/w/a/", "no space")
    await expect(readiness.wait("/w/a")).resolves.toEqual({ status: "failed", message: "no space" })

    readiness.pending("/w/b")
    const first = readiness.wait("/w/b")
    expect(readiness.wait("/w/b\\")).toBe(first)
    readiness.ready("/w/b")
    await expect(first).resolves.toEqual({ status: "ready" })
    readiness.pending("/w/b")
    expect(readiness.get("/w/b")).toEqual({ status: "ready" })
  })
})
