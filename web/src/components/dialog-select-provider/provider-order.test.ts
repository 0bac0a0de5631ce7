import { describe, expect, it } from "vitest"
import { compareProviders, CUSTOM_PROVIDER_ID, providerEntries, providerGroup } from "./provider-order"

describe("provider order", () => {
  const popular = ["quillmark", "beta"]
  const entries = providerEntries([
    { id: "zeta", name: "Zeta" },
    { id: "beta", name: "Beta" },
    { id: "alpha", name: "Alpha" },
    { id: "quillmark", name: "Quillmark" },
  ])

  it("groups popular providers apart, the custom entry among the others", () => {
    const inGroup = (group: string) => entries.filter((entry) => providerGroup(entry, popular) === group).map((entry) => entry.id)
    expect(inGroup("popular").sort()).toEqual(["beta", "quillmark"])
    expect(inGroup("other")).toContain(CUSTOM_PROVIDER_ID)
  })

  it("puts the custom entry first, popular ones in their list's order, others by name", () => {
    const sorted = (group: string) =>
      entries
        .filter((entry) => providerGroup(entry, popular) === group)
        .sort((a, b) => compareProviders(a, b, popular))
        .map((entry) => entry.id)
    expect(sorted("popular")).toEqual(["quillmark", "beta"])
    expect(sorted("other")).toEqual([CUSTOM_PROVIDER_ID, "alpha", "zeta"])
  })
})
