import { createRoot } from "solid-js"
import { createStore } from "solid-js/store"
import { describe, expect, it } from "vitest"
import { merge, persistedIn, persistTarget, removePersisted, workspaceStorage } from "./persist"
import { fakePlatform, fakeStorage, type FakeStorage } from "./platform.fake"

function setup(files: Record<string, FakeStorage> = {}) {
  const platform = fakePlatform()
  for (const [name, file] of Object.entries(files)) platform.files.set(name, file)
  return platform
}

function bind<T extends object>(platform: ReturnType<typeof setup>, target: Parameters<typeof persistedIn>[1], defaults: T) {
  return createRoot(() => persistedIn<T>((name) => platform.storage(name), target, createStore<T>(defaults)))
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0))

describe("merge", () => {
  it.each([
    ["stored keys over defaults, unknown keys kept", { a: 0, b: 2 }, { a: 1, extra: true }, { a: 1, b: 2, extra: true }],
    ["a list default keeps itself against a non-list", { list: [] }, { list: "x" }, { list: [] }],
    ["a list default takes a stored list", { list: [1] }, { list: [2, 3] }, { list: [2, 3] }],
    ["a scalar default takes any stored type", { n: 14 }, { n: "7" }, { n: "7" }],
    ["null replaces an object default", { o: { k: 1 } }, { o: null }, { o: null }],
    ["an object default keeps itself against a scalar", { o: { k: 1 } }, { o: 5 }, { o: { k: 1 } }],
    ["nested objects merge", { o: { k: 1, j: 2 } }, { o: { k: 3 } }, { o: { k: 3, j: 2 } }],
    ["a null group of the settings", { general: { autoSave: true } }, { general: null }, { general: null }],
    ["a stored array in place of the record", { a: 1 }, [1], { a: 1 }],
  ])("%s", (_name, defaults, stored, expected) => {
    expect(merge(defaults, stored)).toEqual(expected)
  })

  it("answers the default for an absent stored value", () => {
    expect(merge({ a: 1 }, undefined)).toEqual({ a: 1 })
  })
})

describe("workspaceStorage and targets", () => {
  it.each([
    ["", "larkspan.workspace.workspace.0.dat"],
    ["/work/app", "larkspan.workspace./work/app.nlqaqf.dat"],
    ["/home/user/projects/larkspan", `larkspan.workspace./home/user/p.`],
    // The cut after 12 code units splits the pair of the emoji: its first half becomes U+FFFD.
    ["/a/b/c/d/e/\u{1F600}/x", "larkspan.workspace./a/b/c/d/e/\uFFFD."],
  ])("workspaceStorage(%j)", (directory, expected) => {
    const name = workspaceStorage(directory)
    expect(name.startsWith(expected)).toBe(true)
    expect(name.endsWith(".dat")).toBe(true)
    expect(name).not.toMatch(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/)
  })

  it("builds the four targets", () => {
    const file = workspaceStorage("/w")
    expect(persistTarget.global("server", ["server.v3"])).toEqual({ storage: "larkspan.global.dat", key: "server", legacy: ["server.v3"] })
    expect(persistTarget.workspace("/w", "vcs").key).toBe("workspace:vcs")
    expect(persistTarget.session("/w", "ses_1", "prompt")).toMatchObject({ storage: file, key: "session:ses_1:prompt" })
    expect(persistTarget.scoped("/w", undefined, "prompt").key).toBe("workspace:prompt")
    expect(persistTarget.scoped("/w", "ses_1", "prompt").key).toBe("session:ses_1:prompt")
  })
})

describe("persisted", () => {
  it("merges the stored value over the defaults and rewrites the file with the normal form", async () => {
    const platform = setup({ "default.dat": fakeStorage({ rec: '{"a":1,"extra":true}' }) })
    const [record, , initial, ready] = bind(platform, "rec", { a: 0, b: 2 })
    expect(ready()).toBe(false)
    expect(record).toEqual({ a: 0, b: 2 })
    await initial
    expect(ready()).toBe(true)
    expect(record).toEqual({ a: 1, b: 2, extra: true })
    expect(platform.storage().data.get("rec")).toBe('{"a":1,"b":2,"extra":true}')
  })

  it("writes the whole record on every change", async () => {
    const platform = setup()
    const [, setRecord, initial] = bind(platform, persistTarget.global("g"), { a: 0, list: [] as number[] })
    await initial
    setRecord("list", (list) => [...list, 4])
    expect(platform.storage("larkspan.global.dat").data.get("g")).toBe('{"a":0,"list":[4]}')
  })

  it("moves the first legacy key that holds a value, keeps the second, and deletes the moved one", async () => {
    const legacy = fakeStorage({ "old.v2": '{"a":2}', "old.v1": '{"a":1}' })
    const platform = setup({ "default.dat": legacy })
    const [record, , initial] = bind(platform, persistTarget.global("new", ["gone.v3", "old.v2", "old.v1"]), { a: 0, b: 0 })
    await initial
    await tick()
    expect(record).toEqual({ a: 2, b: 0 })
    expect(platform.storage("larkspan.global.dat").data.get("new")).toBe('{"a":2,"b":0}')
    expect([...legacy.data.keys()]).toEqual(["old.v1"])
  })

  it("keeps the legacy key while the current file is only the in-memory stand-in", async () => {
    const legacy = fakeStorage({ "old.v1": '{"a":1}' })
    const platform = setup({ "default.dat": legacy, "larkspan.global.dat": fakeStorage({}, false) })
    const [record, , initial] = bind(platform, persistTarget.global("new", ["old.v1"]), { a: 0 })
    await initial
    await tick()
    expect(record).toEqual({ a: 1 })
    expect(legacy.data.get("old.v1")).toBe('{"a":1}')
  })

  it("leaves unparsable text in the file and keeps the defaults until the next change", async () => {
    const platform = setup({ "default.dat": fakeStorage({ rec: "{not json" }) })
    const [record, setRecord, initial, ready] = bind(platform, "rec", { a: 0 })
    expect(await initial).toBe("{not json")
    expect(ready()).toBe(true)
    expect(record).toEqual({ a: 0 })
    expect(platform.storage().data.get("rec")).toBe("{not json")
    setRecord("a", 5)
    expect(platform.storage().data.get("rec")).toBe('{"a":5}')
  })

  it("keeps a write made before the read answered, and drops the stored value", async () => {
    const file = fakeStorage({ rec: '{"a":1,"b":1}' })
    let answer!: () => void
    const gate = new Promise<void>((resolve) => (answer = resolve))
    const read = file.getItem
    file.getItem = async (key) => {
      await gate
      return read(key)
    }
    const platform = setup({ "default.dat": file })
    const [record, setRecord, initial, ready] = bind(platform, "rec", { a: 0, b: 0 })
    setRecord("a", 9)
    answer()
    await initial
    await tick()
    expect(ready()).toBe(true)
    expect(record).toEqual({ a: 9, b: 0 })
    expect(file.data.get("rec")).toBe('{"a":9,"b":0}')
  })

  it("applies a migration before merging, and removePersisted deletes the key", async () => {
    const platform = setup({ "default.dat": fakeStorage({ rec: '{"width":3}' }) })
    const target = { key: "rec", migrate: (value: unknown) => ({ size: (value as { width: number }).width }) }
    const [record, , initial] = bind(platform, target, { size: 0 })
    await initial
    expect(record).toEqual({ size: 3 })
    await removePersisted("rec", platform)
    expect(platform.storage().data.has("rec")).toBe(false)
  })
})
