import { describe, expect, it } from "vitest"
import { hasOwnText } from "./own-text"

describe("hasOwnText", () => {
  it.each([
    ["en", "command.project.open", true],
    ["hi", "command.category.project", true],
    ["hi", "command.project.open", false],
    ["kn", "sidebar.settings", true],
    ["kn", "command.category.project", false],
  ] as const)("%s has its own text for %s: %s", (locale, key, expected) => {
    expect(hasOwnText(locale, key)).toBe(expected)
  })
})
