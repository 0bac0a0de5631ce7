import { DateTime } from "luxon"
import { describe, expect, it } from "vitest"
import type { Model, Provider, ProviderList } from "../../sdk"
import {
  isVisible,
  keyText,
  latestSet,
  listModels,
  type ModelKey,
  normalizeReleaseDate,
  offeredProviders,
  pushRecent,
  stripLatest,
  type UserModelEntry,
  withVisibility,
} from "./logic"

const NOW = DateTime.fromISO("2026-06-15T12:00:00Z", { zone: "utc" })
const monthsAgo = (months: number) => NOW.minus({ months }).toISODate()!

function model(id: string, family?: string, release?: string, name = id): Model {
  return { id, name, family, release_date: release }
}

function provider(id: string, models: Model[]): Provider {
  return { id, name: id[0]!.toUpperCase() + id.slice(1), models: Object.fromEntries(models.map((m) => [m.id, m])) }
}

describe("offeredProviders", () => {
  const all = [provider("mockingbird", []), provider("quillmark", []), provider("stubcloud", [])]
  const list = (connected: string[]): ProviderList => ({ all, connected, default: { quillmark: "q", stubcloud: "s" } })

  it.each([
    { connected: ["quillmark", "stubcloud"], offered: ["quillmark"], paid: ["quillmark"] },
    { connected: ["stubcloud", "mockingbird"], offered: ["quillmark"], paid: [] },
    { connected: [], offered: ["quillmark"], paid: [] },
  ])("offers only the account provider (connected $connected)", ({ connected, offered, paid }) => {
    const result = offeredProviders(list(connected))
    expect(result.all.map((p) => p.id)).toEqual(offered)
    expect(result.popular.map((p) => p.id)).toEqual(offered)
    expect(result.connected.map((p) => p.id)).toEqual(paid)
    expect(result.paid.map((p) => p.id)).toEqual(paid)
    expect(result.default).toEqual({ quillmark: "q", stubcloud: "s" })
  })
})

describe("visibility", () => {
  const quill = provider("quillmark", [
    model("newer", "quill", monthsAgo(2)),
    model("older", "quill", monthsAgo(4)),
    model("ancient", "quill-old", monthsAgo(8)),
    model("undated", "quill-x"),
    model("unreadable", "quill-y", "soon"),
    model("no-family", undefined, monthsAgo(1)),
    // A release given as a full timestamp is compared as its date.
    model("stamped", "stamp", NOW.minus({ months: 1 }).toUTC().toISO()!),
    model("stamped-old", "stamp", monthsAgo(3)),
    model("future", "next", NOW.plus({ months: 2 }).toISODate()!),
  ])
  const latest = latestSet([quill], NOW)
  const find = (key: ModelKey) => quill.models[key.modelID]
  const key = (modelID: string): ModelKey => ({ providerID: "quillmark", modelID })

  it.each([
    { id: "newer", user: [], visible: true },
    { id: "older", user: [], visible: false },
    { id: "ancient", user: [], visible: false },
    { id: "undated", user: [], visible: true },
    { id: "unreadable", user: [], visible: true },
    { id: "no-family", user: [], visible: false },
    { id: "stamped", user: [], visible: true },
    { id: "stamped-old", user: [], visible: false },
    { id: "future", user: [], visible: true },
    { id: "missing", user: [], visible: true },
    { id: "newer", user: [{ ...key("newer"), visibility: "hide" }], visible: false },
    { id: "ancient", user: [{ ...key("ancient"), visibility: "show" }], visible: true },
  ] as { id: string; user: UserModelEntry[]; visible: boolean }[])("$id with $user.length user entries → $visible", (row) => {
    expect(isVisible(key(row.id), row.user, latest, find)).toBe(row.visible)
  })

  it("keeps the newest of a family per provider, not across providers", () => {
    const other = provider("stubcloud", [model("newer", "quill", monthsAgo(5))])
    expect([...latestSet([quill, other], NOW)].sort()).toContain(keyText({ providerID: "stubcloud", modelID: "newer" }))
  })

  it("updates an existing entry in place and appends a new one", () => {
    const once = withVisibility([], key("a"), false)
    expect(withVisibility(once, key("a"), true)).toEqual([{ ...key("a"), visibility: "show" }])
    expect(withVisibility(once, key("b"), true)).toHaveLength(2)
  })
})

describe("release dates", () => {
  it.each([
    ["2025-03-01", "2025-03-01"],
    ["2025-03-01T23:30:00Z", "2025-03-01"],
    ["Sat, 01 Mar 2025 10:00:00 GMT", "2025-03-01"],
    ["2025-03-01 10:00:00", "2025-03-01"],
    ["March 2025", undefined],
    ["", undefined],
    [undefined, undefined],
  ])("%s → %s", (text, iso) => expect(normalizeReleaseDate(text)).toBe(iso))
})

describe("recent models", () => {
  const key = (providerID: string, modelID: string): ModelKey => ({ providerID, modelID })

  it("keeps the five newest after six different picks", () => {
    let recent: ModelKey[] = []
    for (const id of ["1", "2", "3", "4", "5", "6"]) recent = pushRecent(recent, key("p", id))
    expect(recent.map((k) => k.modelID)).toEqual(["6", "5", "4", "3", "2"])
  })

  it("moves a repeated pick to the front", () => {
    const recent = pushRecent([key("p", "a"), key("p", "b"), key("p", "c")], key("p", "c"))
    expect(recent.map((k) => k.modelID)).toEqual(["c", "a", "b"])
  })

  it("tells keys apart whose ids run together alike", () => {
    const recent = pushRecent([key("a", "bc")], key("ab", "c"))
    expect(recent).toEqual([key("ab", "c"), key("a", "bc")])
  })
})

describe("model names", () => {
  it.each([
    ["Quill Large (latest)", "Quill Large", true],
    ["(latest) Quill", "Quill", true],
    ["  Quill  ", "Quill", false],
    ["Latest Quill", "Latest Quill", false],
  ])("%s → %s (latest %s)", (raw, name, latest) => expect(stripLatest(raw)).toEqual({ name, latest }))

  it("lists models with their provider and the latest flag", () => {
    const quill = provider("quillmark", [model("large", "q", undefined, "Quill Large (latest)")])
    const [listed] = listModels([quill])
    expect(listed).toMatchObject({ id: "large", name: "Quill Large", latest: true, provider: { id: "quillmark" } })
  })
})
