import { afterEach, beforeEach, describe, expect, it, vi } from "vitest"
import {
  createMemoryStore,
  createStorage,
  FLUSH_DELAY_MS,
  flushOnHide,
  openStore,
  resetStorage,
  type StoreLike,
  storageFor,
} from "./storage"

/** A memory store that records every call and can hold its writes until released. */
function recordingStore(initial: Record<string, string> = {}) {
  const inner = createMemoryStore()
  for (const [key, value] of Object.entries(initial)) void inner.set(key, value)
  const calls: string[] = []
  let gate: Promise<void> | undefined
  let release = () => {}
  const store: StoreLike = {
    get: (key) => (calls.push(`get ${key}`), inner.get(key)),
    set: async (key, value) => {
      calls.push(`set ${key}=${value}`)
      await gate
      return inner.set(key, value)
    },
    delete: async (key) => {
      calls.push(`delete ${key}`)
      await gate
      return inner.delete(key)
    },
    clear: inner.clear,
    keys: inner.keys,
    length: inner.length,
    save: async () => void calls.push("save"),
  }
  return {
    store,
    calls,
    hold() {
      gate = new Promise((resolve) => (release = resolve))
    },
    release: () => release(),
  }
}

describe("buffered storage", () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  it("collapses ten writes of a key into one write of the last value, then saves", async () => {
    const fixture = recordingStore()
    const storage = createStorage(async () => fixture.store)
    for (let i = 0; i < 10; i++) {
      await storage.setItem("k", `v${i}`)
      await vi.advanceTimersByTimeAsync(20)
    }
    await vi.advanceTimersByTimeAsync(FLUSH_DELAY_MS)
    expect(fixture.calls).toEqual(["set k=v9", "save"])
  })

  it("does not restart the timer on later writes", async () => {
    const fixture = recordingStore()
    const storage = createStorage(async () => fixture.store)
    await storage.setItem("a", "1")
    await vi.advanceTimersByTimeAsync(200)
    await storage.setItem("b", "2")
    await vi.advanceTimersByTimeAsync(50)
    expect(fixture.calls).toEqual(["set a=1", "set b=2", "save"])
  })

  it("turns set then remove into one deletion, and answers null without reading the store", async () => {
    const fixture = recordingStore({ k: "old" })
    const storage = createStorage(async () => fixture.store)
    await storage.setItem("k", "new")
    await storage.removeItem("k")
    expect(await storage.getItem("k")).toBeNull()
    expect(fixture.calls).toEqual([])
    await vi.advanceTimersByTimeAsync(FLUSH_DELAY_MS)
    expect(fixture.calls).toEqual(["delete k", "save"])
  })

  it("keeps values being written visible to reads until they are written", async () => {
    const fixture = recordingStore({ k: "old" })
    const storage = createStorage(async () => fixture.store)
    await storage.setItem("k", "new")
    fixture.hold()
    await vi.advanceTimersByTimeAsync(FLUSH_DELAY_MS)
    expect(fixture.calls).toEqual(["set k=new"])
    expect(await storage.getItem("k")).toBe("new")
    fixture.release()
    await vi.advanceTimersByTimeAsync(0)
    expect(await storage.getItem("k")).toBe("new")
  })

  it("applies a write made during a flush in that same flush, and shares the running flush", async () => {
    const fixture = recordingStore()
    const storage = createStorage(async () => fixture.store)
    await storage.setItem("a", "1")
    fixture.hold()
    const first = storage.flush()
    await vi.advanceTimersByTimeAsync(0)
    await storage.setItem("b", "2")
    expect(storage.flush()).toBe(first)
    fixture.release()
    await first
    expect(fixture.calls).toEqual(["set a=1", "set b=2", "save"])
    await vi.advanceTimersByTimeAsync(FLUSH_DELAY_MS)
    expect(fixture.calls).toEqual(["set a=1", "set b=2", "save"])
  })

  it("applies a write that arrives while the file is being saved in that same flush", async () => {
    const fixture = recordingStore()
    let release = () => {}
    const firstSave = new Promise<void>((resolve) => (release = resolve))
    let saves = 0
    fixture.store.save = () => (++saves === 1 ? firstSave : Promise.resolve())
    const storage = createStorage(async () => fixture.store)
    await storage.setItem("a", "1")
    const first = storage.flush()
    await vi.advanceTimersByTimeAsync(0)
    await storage.setItem("b", "2")
    expect(storage.flush()).toBe(first) // a second request shares the running flush
    release()
    await first
    expect(await fixture.store.get("b")).toBe("2")
    expect(saves).toBe(2)
  })

  it("never lets an older batch overwrite a newer final write", async () => {
    const fixture = recordingStore()
    const storage = createStorage(async () => fixture.store)
    await storage.setItem("a", "1") // the batch writes "a" before "k"
    await storage.setItem("k", "v1")
    await storage.getItem("z") // opens the store
    fixture.hold()
    const timed = storage.flush()
    await vi.advanceTimersByTimeAsync(0)
    await storage.setItem("k", "v2")
    const final = storage.flushNow()
    fixture.release()
    await Promise.all([timed, final])
    expect(await fixture.store.get("k")).toBe("v2")
  })

  it("sends every pending write at once in the final flush", async () => {
    const fixture = recordingStore()
    const storage = createStorage(async () => fixture.store)
    expect(await storage.getItem("x")).toBeNull() // opens the store
    fixture.calls.length = 0
    fixture.hold()
    await storage.setItem("a", "1")
    await storage.removeItem("b")
    const done = storage.flushNow()
    expect(fixture.calls).toEqual(["set a=1", "delete b", "save"])
    fixture.release()
    await done
  })

  it("answers null, 0 and no key when the store fails to read", async () => {
    const broken: StoreLike = {
      ...createMemoryStore(),
      get: () => Promise.reject(new Error("gone")),
      keys: () => Promise.reject(new Error("gone")),
      length: () => Promise.reject(new Error("gone")),
    }
    const storage = createStorage(async () => broken)
    expect([await storage.getItem("k"), await storage.key(0), await storage.getLength(), await storage.length]).toEqual([
      null,
      null,
      0,
      0,
    ])
  })
})

describe("opening store files", () => {
  afterEach(() => {
    resetStorage()
    delete (window as { __PLATFORM__?: unknown }).__PLATFORM__
  })

  it("falls back to an in-memory store, once per name, when the file cannot be opened", async () => {
    const load = vi.fn(() => Promise.reject(new Error("unreadable")))
    Object.defineProperty(window, "__PLATFORM__", { value: { store: { load } }, configurable: true })
    const store = await openStore("broken.dat")
    await store.set("k", "v")
    expect(await (await openStore("broken.dat")).get("k")).toBe("v")
    expect(load).toHaveBeenCalledTimes(1)
  })

  it("tells a real file from the in-memory stand-in", async () => {
    const real = recordingStore().store
    const load = vi.fn((name: string) => (name === "real.dat" ? Promise.resolve(real) : Promise.reject(new Error("no"))))
    Object.defineProperty(window, "__PLATFORM__", { value: { store: { load } }, configurable: true })
    expect(await storageFor("real.dat").isPersistent()).toBe(true)
    expect(await storageFor("broken.dat").isPersistent()).toBe(false)
  })
})

describe("flushing when the page goes away", () => {
  afterEach(() => {
    resetStorage()
    delete (window as { __PLATFORM__?: unknown }).__PLATFORM__
  })

  it.each<{ name: string; leave: () => void }>([
    { name: "pagehide", leave: () => window.dispatchEvent(new Event("pagehide")) },
    {
      name: "the page becoming hidden",
      leave: () => {
        Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true })
        document.dispatchEvent(new Event("visibilitychange"))
        delete (document as { visibilityState?: unknown }).visibilityState
      },
    },
  ])("writes and saves every file at once on $name", async ({ leave }) => {
    const files = new Map<string, ReturnType<typeof recordingStore>>()
    const load = async (name: string) => {
      const fixture = recordingStore()
      files.set(name, fixture)
      return fixture.store
    }
    Object.defineProperty(window, "__PLATFORM__", { value: { store: { load } }, configurable: true })
    const remove = flushOnHide()
    await storageFor("a.dat").getItem("open")
    await storageFor("b.dat").getItem("open")
    for (const fixture of files.values()) fixture.calls.length = 0
    await storageFor("a.dat").setItem("k", "1")
    await storageFor("b.dat").removeItem("k")
    leave()
    remove()
    expect([files.get("a.dat")!.calls, files.get("b.dat")!.calls]).toEqual([
      ["set k=1", "save"],
      ["delete k", "save"],
    ])
  })
})
