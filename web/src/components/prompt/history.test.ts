import { describe, expect, it } from "vitest"
import type { Prompt } from "../../context/prompt/types"
import { canNavigateHistory, navigatePromptHistory, prependHistoryEntry } from "./history"

const p = (content: string): Prompt => [{ type: "text", content, start: 0, end: content.length }]
const image: Prompt = [p("")[0]!, { type: "image", id: "i", filename: "a.png", mime: "image/png", dataUrl: "data:," }]

describe("prependHistoryEntry", () => {
  it.each([
    ["records a prompt in front", [p("old")], p("new"), ["new", "old"]],
    ["skips a blank prompt", [p("old")], p("   "), ["old"]],
    ["skips the newest entry sent again", [p("same"), p("old")], p("same"), ["same", "old"]],
    ["records a repeat of an older entry", [p("new"), p("old")], p("old"), ["old", "new", "old"]],
  ])("%s", (_, entries, prompt, texts) => {
    const result = prependHistoryEntry(entries, prompt)
    expect(result.map((entry) => (entry[0] as { content: string }).content)).toEqual(texts)
  })

  it("records an image-only prompt and keeps at most 100 entries", () => {
    expect(prependHistoryEntry([], image)).toHaveLength(1)
    const full = Array.from({ length: 100 }, (_, index) => p(`e${index}`))
    const result = prependHistoryEntry(full, p("new"))
    expect(result).toHaveLength(100)
    expect(result[0]).toEqual(p("new"))
    expect(result.at(-1)).toEqual(p("e98"))
  })

  it("stores a copy", () => {
    const prompt = p("x")
    const [entry] = prependHistoryEntry([], prompt)
    expect(entry).not.toBe(prompt)
    expect(entry![0]).not.toBe(prompt[0])
  })
})

describe("canNavigateHistory", () => {
  it.each([
    ["up in an empty prompt", "up", "", 0, false, true],
    ["up in a one-character prompt at its end", "up", "a", 1, false, true],
    ["up in a one-line prompt not at its start", "up", "hello", 3, false, true],
    ["up in a multi-line prompt mid-text", "up", "a\nb", 2, false, false],
    ["up in a multi-line prompt at offset 0", "up", "a\nb", 0, false, true],
    ["up while browsing with the caret at the end", "up", "a\nb", 3, true, true],
    ["up while browsing mid-text", "up", "a\nbc", 3, true, false],
    ["down in a multi-line prompt at its end", "down", "a\nb", 3, false, true],
    ["down in a multi-line prompt mid-text", "down", "a\nb", 1, false, false],
    ["down while browsing at the start", "down", "a\nb", 0, true, true],
    ["down while browsing a one-line entry mid-text", "down", "abc", 1, true, false],
  ] as const)("%s: %s", (_, direction, text, cursor, browsing, allowed) => {
    expect(canNavigateHistory({ direction, text, cursor, browsing })).toBe(allowed)
  })
})

describe("navigatePromptHistory", () => {
  const entries = [p("newest"), p("older")]

  it("walks up saving the typed prompt, then down back to it", () => {
    const first = navigatePromptHistory({ direction: "up", entries, index: -1, current: p("typed"), saved: undefined })
    expect(first).toEqual({ handled: true, index: 0, prompt: p("newest"), saved: p("typed"), cursor: "start" })
    const second = navigatePromptHistory({ direction: "up", entries, index: 0, current: p("newest"), saved: p("typed") })
    expect(second).toMatchObject({ handled: true, index: 1, prompt: p("older"), cursor: "start" })
    const back = navigatePromptHistory({ direction: "down", entries, index: 1, current: p("older"), saved: p("typed") })
    expect(back).toMatchObject({ handled: true, index: 0, prompt: p("newest"), cursor: "end" })
    const done = navigatePromptHistory({ direction: "down", entries, index: 0, current: p("newest"), saved: p("typed") })
    expect(done).toEqual({ handled: true, index: -1, prompt: p("typed"), saved: undefined, cursor: "end" })
  })

  it.each([
    ["up without entries", "up", [], -1],
    ["up at the oldest entry", "up", entries, 1],
    ["down while not browsing", "down", entries, -1],
  ] as const)("does not handle %s", (_, direction, list, index) => {
    expect(navigatePromptHistory({ direction, entries: list, index, current: p("x"), saved: undefined })).toEqual({ handled: false })
  })

  it("down from the newest entry with nothing saved shows the empty prompt", () => {
    expect(navigatePromptHistory({ direction: "down", entries, index: 0, current: p("newest"), saved: undefined })).toMatchObject({
      prompt: p(""),
    })
  })
})
