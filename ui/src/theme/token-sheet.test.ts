import { readFileSync } from "node:fs"
import { describe, expect, it } from "vitest"
import { GENERATED } from "../../../tools/vite-generated"
import { tokenSheet } from "./token-sheet"

describe("the token layer", () => {
  it("in the repository is the one the engine writes", () => {
    // The build rewrites it; a stale copy means the engine changed without a build.
    expect(readFileSync(GENERATED.tokens.path, "utf8")).toBe(tokenSheet())
    expect(readFileSync(GENERATED.utilityAliases.path, "utf8")).toBe(GENERATED.utilityAliases.text())
  })

  it("keys the first-paint dark copy on the root's scheme as well as the system preference", () => {
    const sheet = tokenSheet()
    expect(sheet).toContain('@media (prefers-color-scheme: dark) {\n    :root:not([data-color-scheme="light"]) {')
    expect(sheet).toContain(':root[data-color-scheme="dark"] {\n    color-scheme: dark;')
    expect(sheet.match(/--button-primary-base: var\(--smoke-dark-12\);/g)).toHaveLength(2)
    expect(sheet).toContain("--smoke-light-alpha-1: #55000003;")
    expect(sheet).toContain("--amber-dark-alpha-12:")
  })
})
