import { describe, expect, it } from "vitest"
import { merge } from "../persist"
import { defaultLayout, migrateLayout } from "./record"

describe("migrateLayout", () => {
  it.each([
    [
      "a closed sidebar never migrated opens once",
      { sidebar: { opened: false, width: 300 } },
      { sidebar: { opened: true, width: 300, migratedToUnified: true } },
    ],
    [
      "a boolean workspaces flag becomes the default of an empty map",
      { sidebar: { opened: true, workspaces: true } },
      { sidebar: { opened: true, workspaces: {}, workspacesDefault: true } },
    ],
    [
      "an old file tree takes the current width and tab",
      { fileTree: { width: 260, tab: "files" } },
      { fileTree: { opened: true, width: 344, tab: "changes" }, },
    ],
    [
      "an old file tree keeps another stored width",
      { fileTree: { opened: false, width: 420 } },
      { fileTree: { opened: true, width: 420, tab: "changes" } },
    ],
    [
      "the review panel takes the old file tree's flag",
      { review: { diffStyle: "unified" }, fileTree: { opened: false, tab: "all" } },
      { review: { diffStyle: "unified", panelOpened: false }, fileTree: { opened: false, tab: "all" } },
    ],
    [
      "the review panel opens without an old flag",
      { review: {} },
      { review: { panelOpened: true } },
    ],
  ])("%s", (_name, stored, expected) => {
    expect(migrateLayout(stored)).toEqual(expected)
  })

  it.each([
    ["a list", [1, 2]],
    ["a text", "layout"],
    ["null", null],
  ])("passes %s unchanged", (_name, value) => {
    expect(migrateLayout(value)).toBe(value)
  })

  it("answers the same object when nothing changes", () => {
    const current = { sidebar: { opened: false, migratedToUnified: true }, fileTree: { tab: "all" }, review: { panelOpened: false } }
    expect(migrateLayout(current)).toBe(current)
  })

  it("keeps a sidebar closed after the migration, and a new record's closed sidebar too", () => {
    const once = merge(defaultLayout(), migrateLayout({ sidebar: { opened: false } })) as ReturnType<typeof defaultLayout>
    expect(once.sidebar).toMatchObject({ opened: true, migratedToUnified: true })
    const closed = { ...once, sidebar: { ...once.sidebar!, opened: false } }
    expect((migrateLayout(closed) as typeof closed).sidebar.opened).toBe(false)

    const fresh = defaultLayout()
    const closedFresh = JSON.parse(JSON.stringify({ ...fresh, sidebar: { ...fresh.sidebar!, opened: false } }))
    expect((migrateLayout(closedFresh) as typeof closedFresh).sidebar.opened).toBe(false)
  })
})
