import { describe, expect, it } from "vitest"
import type { ContentPart } from "../../context/prompt/types"
import { atQueryStart, popoverFor, triggerText } from "./triggers"

const text = (content: string): ContentPart => ({ type: "text", content, start: 0, end: 0 })
const file = (path: string): ContentPart => ({ type: "file", path, content: `@${path}`, start: 0, end: 0 })
const agent = (name: string): ContentPart => ({ type: "agent", name, content: `@${name}`, start: 0, end: 0 })
const length = (parts: ContentPart[]) => parts.reduce((sum, part) => sum + part.content.length, 0)

describe("the triggers around pills", () => {
  it.each([
    ["text typed right after a file pill", [text("see "), file("src/a.ts"), text("x")], undefined, undefined],
    ["text typed right after an agent pill", [agent("explore"), text("more")], undefined, undefined],
    ["an @ typed right after a pill", [file("a.ts"), text("@sr")], { kind: "at", query: "sr" }, 5],
    ["an @ typed after a pill and a blank", [file("a.ts"), text(" @")], { kind: "at", query: "" }, 6],
    ["a slash query followed by a pill", [text("/rev"), file("a.ts")], undefined, undefined],
    ["plain text", [text("look at @src")], { kind: "at", query: "src" }, 8],
  ])("%s", (_, parts, popover, start) => {
    const typed = triggerText(parts)
    expect(typed).toHaveLength(length(parts))
    expect(popoverFor(typed, length(parts))).toEqual(popover)
    expect(atQueryStart(typed, length(parts))).toBe(start)
  })
})
