import { describe, expect, it } from "vitest"
import { type KeyContext, type KeyInput, keyAction } from "./keys"
import { popoverFor } from "./triggers"
import { promptPlaceholder } from "./placeholder"

const key = (k: string, extra: Partial<KeyInput> = {}): KeyInput => ({
  key: k,
  code: k.length === 1 ? `Key${k.toUpperCase()}` : k,
  keyCode: 0,
  shiftKey: false,
  ctrlKey: false,
  altKey: false,
  metaKey: false,
  isComposing: false,
  ...extra,
})
const base: KeyContext = {
  mode: "normal",
  caretInBlankLine: false,
  collapsed: true,
  cursor: 3,
  promptLength: 3,
  composing: false,
  popoverOpen: false,
  working: false,
}

describe("keyAction", () => {
  it.each<[string, KeyInput, Partial<KeyContext>, ReturnType<typeof keyAction>]>([
    ["Backspace on a blank line moves to its start first", key("Backspace"), { caretInBlankLine: true, mode: "shell", cursor: 0, promptLength: 0 }, "zwsp-backspace"],
    ["! at offset 0 enters shell mode", key("!"), { cursor: 0 }, "enter-shell"],
    ["! elsewhere is typed", key("!"), {}, undefined],
    ["! in shell mode is typed", key("!"), { mode: "shell", cursor: 0 }, undefined],
    ["Escape leaves shell mode", key("Escape"), { mode: "shell", working: true }, "leave-shell"],
    ["Backspace on an empty shell prompt leaves shell mode", key("Backspace"), { mode: "shell", cursor: 0, promptLength: 0 }, "leave-shell"],
    ["Backspace after shell text only deletes", key("Backspace"), { mode: "shell", cursor: 2, promptLength: 2 }, undefined],
    ["Shift+Enter breaks the line", key("Enter", { shiftKey: true }), {}, "line-break"],
    ["Enter while the event composes", key("Enter", { isComposing: true }), {}, "composing"],
    ["Enter after compositionstart", key("Enter"), { composing: true }, "composing"],
    ["Enter with key code 229", key("Enter", { keyCode: 229 }), {}, "composing"],
    ["Tab with a popover", key("Tab"), { popoverOpen: true }, "popover-choose"],
    ["Enter with a popover", key("Enter"), { popoverOpen: true }, "popover-key"],
    ["Ctrl+N with a popover", key("n", { ctrlKey: true }), { popoverOpen: true }, "popover-key"],
    ["Ctrl+G with a popover", key("g", { ctrlKey: true }), { popoverOpen: true }, "popover-close"],
    ["Ctrl+G while working", key("g", { ctrlKey: true }), { working: true }, "stop"],
    ["Ctrl+G on another layout's G key", key("п", { ctrlKey: true, code: "KeyG" }), { working: true }, "stop"],
    ["ArrowUp with a collapsed caret", key("ArrowUp"), {}, "history"],
    ["ArrowUp with a selection", key("ArrowUp"), { collapsed: false }, undefined],
    ["Alt+ArrowDown", key("ArrowDown", { altKey: true }), {}, undefined],
    ["Enter sends", key("Enter"), {}, "send"],
    ["Escape otherwise", key("Escape"), {}, "escape"],
  ])("%s", (_, event, context, action) => {
    expect(keyAction(event, { ...base, ...context })).toBe(action)
  })
})

describe("popoverFor", () => {
  it.each([
    ["an @ and a query before the caret", "look at @src", 12, { kind: "at", query: "src" }],
    ["a bare @", "see @", 5, { kind: "at", query: "" }],
    ["a blank after the query", "see @src ", 9, undefined],
    ["an @ after the caret", "x @src", 1, undefined],
    ["a slash and a query", "/rev", 4, { kind: "slash", query: "rev" }],
    ["a slash, a blank and a word", "/review this", 12, undefined],
    ["a slash not at the start", "a /rev", 6, undefined],
  ])("%s", (_, text, cursor, state) => {
    expect(popoverFor(text, cursor)).toEqual(state)
  })
})

describe("promptPlaceholder", () => {
  const t = (k: string, params?: Record<string, string | number>) => (params ? `${k}(${Object.values(params).join()})` : k)
  it.each([
    [{ mode: "shell" as const, commentCount: 2, example: 0 }, "prompt.placeholder.shell"],
    [{ mode: "normal" as const, commentCount: 2, example: 0 }, "prompt.placeholder.summarizeComments"],
    [{ mode: "normal" as const, commentCount: 1, example: 0 }, "prompt.placeholder.summarizeComment"],
    [{ mode: "normal" as const, commentCount: 0, example: 26 }, "prompt.placeholder.normal(prompt.example.2)"],
  ])("%j", (input, text) => {
    expect(promptPlaceholder({ ...input, t })).toBe(text)
  })
})
