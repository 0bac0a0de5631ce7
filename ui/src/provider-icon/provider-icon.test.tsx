import { readFileSync } from "node:fs"
import { cleanup, render } from "@solidjs/testing-library"
import { afterEach, describe, expect, it } from "vitest"
import { GENERATED } from "../../../tools/vite-generated"
import { monogram, PROVIDER_ICON_IDS, ProviderIcon } from "."

afterEach(cleanup)

describe("ProviderIcon", () => {
  it("references its provider's symbol, or the synthetic one for an unknown provider", () => {
    const { container } = render(() => (
      <>
        <ProviderIcon id="openai" />
        <ProviderIcon id="someone-new" />
        <ProviderIcon id="constructor" />
      </>
    ))
    const hrefs = [...container.querySelectorAll("use")].map((use) => use.getAttribute("href")!.split("#")[1])
    expect(hrefs).toEqual(["openai", "synthetic", "synthetic"])
  })

  it("has a sprite symbol for each of the 75 providers", () => {
    expect(PROVIDER_ICON_IDS).toHaveLength(75)
    const sprite = readFileSync(GENERATED.providerSprite.path, "utf8")
    expect(sprite).toBe(GENERATED.providerSprite.text())
    for (const id of PROVIDER_ICON_IDS) expect(sprite).toContain(`<symbol id="${id}" `)
    expect([monogram("openai"), monogram("github-copilot"), monogram("v0")]).toEqual(["OP", "GC", "V0"])
  })
})
