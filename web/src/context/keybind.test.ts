import { describe, expect, it } from "vitest"
import {
  formatKeybind,
  isMacPlatform,
  isTextField,
  type KeyEventLike,
  matchKeybind,
  parseKeybind,
  recordKeybind,
  signatures,
  typesCharacter,
} from "./keybind"

const key = (name: string, mods: Partial<Omit<KeyEventLike, "key">> = {}): KeyEventLike => ({
  key: name,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
})

describe("parseKeybind, matchKeybind and formatKeybind", () => {
  // text, mac?, event that matches, event that must not match, display text
  it.each([
    ["mod+shift+p", false, key("P", { ctrlKey: true, shiftKey: true }), key("p", { metaKey: true, shiftKey: true }), "Ctrl+Shift+P"],
    ["mod+shift+p", true, key("p", { metaKey: true, shiftKey: true }), key("p", { ctrlKey: true, shiftKey: true }), "⇧⌘P"],
    ["control+option+cmd+k", true, key("k", { ctrlKey: true, altKey: true, metaKey: true }), key("k", { ctrlKey: true }), "⌃⌥⌘K"],
    ["CTRL+Alt+Delete", false, key("Delete", { ctrlKey: true, altKey: true }), key("Delete", { ctrlKey: true }), "Ctrl+Alt+Delete"],
    ["mod+comma", false, key(",", { ctrlKey: true }), key(",", {}), "Ctrl+,"],
    ["mod+plus", false, key("+", { ctrlKey: true }), key("=", { ctrlKey: true }), "Ctrl++"],
    ["ctrl+space", false, key(" ", { ctrlKey: true }), key(" ", {}), "Ctrl+Space"],
    ["alt+arrowup", false, key("ArrowUp", { altKey: true }), key("ArrowDown", { altKey: true }), "Alt+↑"],
    ["shift+backspace", false, key("Backspace", { shiftKey: true }), key("Backspace"), "Shift+Backspace"],
    [" mod+j , mod+shift+j ", false, key("j", { ctrlKey: true, shiftKey: true }), key("j", { altKey: true }), "Ctrl+J"],
    ["meta+x+y", false, key("y", { metaKey: true }), key("x", { metaKey: true }), "Meta+Y"],
  ])("%s (mac %s)", (text, mac, hit, miss, display) => {
    const parsed = parseKeybind(text, mac)
    expect(matchKeybind(parsed, hit)).toBe(true)
    expect(matchKeybind(parsed, miss)).toBe(false)
    expect(formatKeybind(text, mac)).toBe(display)
  })

  it("matches either of two alternatives but shows only the first", () => {
    const parsed = parseKeybind("mod+j,mod+shift+j", false)
    expect(parsed).toHaveLength(2)
    expect(matchKeybind(parsed, key("j", { ctrlKey: true }))).toBe(true)
    expect(matchKeybind(parsed, key("J", { ctrlKey: true, shiftKey: true }))).toBe(true)
  })

  it.each(["", "none", " NONE ", "   "])("%j is no binding", (text) => {
    expect(parseKeybind(text)).toEqual([])
    expect(formatKeybind(text)).toBe("")
  })

  it.each([
    ["MacIntel", true],
    ["iPhone", true],
    ["Linux x86_64", false],
    ["Win32", false],
  ])("platform %s is macOS: %s", (platform, mac) => expect(isMacPlatform(platform)).toBe(mac))
})

describe("recordKeybind", () => {
  it.each([
    ["Ctrl+, on Windows", key(",", { ctrlKey: true }), false, "mod+comma"],
    ["Cmd+, on macOS", key(",", { metaKey: true }), true, "mod+comma"],
    ["Ctrl+K on macOS", key("k", { ctrlKey: true }), true, "ctrl+k"],
    ["Meta+K elsewhere", key("K", { metaKey: true }), false, "meta+k"],
    ["Shift+Backspace", key("Backspace", { shiftKey: true }), false, "shift+backspace"],
    ["Ctrl+Alt+Shift+space", key(" ", { ctrlKey: true, altKey: true, shiftKey: true }), false, "mod+alt+shift+space"],
    ["a lone modifier", key("Shift", { shiftKey: true }), false, undefined],
    ["Control alone", key("Control", { ctrlKey: true }), false, undefined],
  ])("%s", (_, event, mac, text) => {
    const recorded = recordKeybind(event, mac)
    expect(recorded).toBe(text)
    // What the recorder stores binds the very keys that were pressed.
    if (recorded) expect(matchKeybind(parseKeybind(recorded, mac), event)).toBe(true)
  })
})

describe("signatures", () => {
  it.each([
    ["mod+shift+p", false, ["ctrl+shift+p"]],
    ["shift+mod+P", true, ["shift+meta+p"]],
    ["alt+ctrl+k, meta+k", false, ["ctrl+alt+k", "meta+k"]],
    ["none", false, []],
  ])("%s", (text, mac, expected) => expect(signatures(text, mac)).toEqual(expected))
})

describe("the bare-key rule", () => {
  const input = document.createElement("input")
  const checkbox = Object.assign(document.createElement("input"), { type: "checkbox" })
  const area = document.createElement("textarea")
  const editable = document.createElement("div")
  editable.contentEditable = "true"
  Object.defineProperty(editable, "isContentEditable", { value: true })

  it.each([
    [key("a"), true],
    [key("A", { shiftKey: true }), true],
    [key(" "), true],
    [key("a", { ctrlKey: true }), false],
    [key("a", { altKey: true }), false],
    [key("F2"), false],
    [key("Escape"), false],
  ])("%o types a character: %s", (event, types) => expect(typesCharacter(event)).toBe(types))

  it.each([
    [input, true],
    [area, true],
    [editable, true],
    [checkbox, false],
    [document.createElement("button"), false],
    [null, false],
  ])("%s is a text field: %s", (target, field) => expect(isTextField(target)).toBe(field))
})
