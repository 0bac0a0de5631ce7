import { describe, expect, it, vi } from "vitest"
import { dict } from "../../i18n/en"
import { resolveTemplate } from "../../i18n/translate"
import { opaqueHex, terminalColors } from "./colors"
import { loadEmulator } from "./emulator"
import { terminalKeyAction } from "./keys"
import { terminalTabLabel } from "./label"
import { appendTail, createReplayTrimmer, overlapLength } from "./replay-trim"
import { ptySocketUrl, redactedSocketUrl } from "./socket-url"
import { isComposingEnter, titleToSave } from "./title-edit"

describe("terminalTabLabel", () => {
  const english = (key: string, params?: { number: number }) =>
    key === "terminal.title" ? "Terminal" : `Terminal ${params?.number}`
  const other = (key: string, params?: { number: number }) =>
    key === "terminal.title" ? "टर्मिनल" : `टर्मिनल ${params?.number}`

  it.each([
    ["a user's title stays in every language", { title: "build", titleNumber: 2 }, "build", "build"],
    ["a default title follows the language", { title: "Terminal 2", titleNumber: 2 }, "Terminal 2", "टर्मिनल 2"],
    ["an empty title with a number", { title: "", titleNumber: 3 }, "Terminal 3", "टर्मिनल 3"],
    ["an empty title without a number", { title: "" }, "Terminal", "टर्मिनल"],
    ["a default-looking title with another number is the user's", { title: "Terminal 5", titleNumber: 2 }, "Terminal 5", "Terminal 5"],
  ])("%s", (_name, record, inEnglish, inOther) => {
    expect(terminalTabLabel({ ...record, t: english })).toBe(inEnglish)
    expect(terminalTabLabel({ ...record, t: other })).toBe(inOther)
  })

  it("uses the dictionary's numbered text", () => {
    const t = (key: "terminal.title" | "terminal.title.numbered", params?: { number: number }) =>
      resolveTemplate(dict[key], params)
    expect(terminalTabLabel({ title: "", titleNumber: 4, t })).toBe("Terminal 4")
  })
})

describe("replay trimming", () => {
  const earlier = Array.from({ length: 20_000 }, (_, i) => String.fromCharCode(33 + ((i * 7) % 90))).join("")

  it("finds the largest overlap of the reference's end and the message's start", () => {
    const reference = "x".repeat(10) + "abcabcabcabcabcabcabcabcabcabcabcabc"
    expect(overlapLength(reference, "abcabcabcabcabcabcabcabcabcabcabcabcNEW")).toBe(36)
    expect(overlapLength("a".repeat(40), "a".repeat(50))).toBe(40)
    expect(overlapLength("q".repeat(31), "q".repeat(31))).toBe(0)
    expect(overlapLength("abc".repeat(20), "zzz".repeat(20))).toBe(0)
  })

  it("writes only what follows the saved tail when the server replays 5,000 of 20,000 characters", () => {
    const tail = earlier.slice(-16_384)
    const trimmer = createReplayTrimmer(tail)
    trimmer.opened(0)
    const replay = earlier.slice(-5_000) + "$ new output"
    expect(trimmer.next(replay, 10)).toBe("$ new output")
    expect(trimmer.active()).toBe(false)
    expect(trimmer.tail()).toBe(appendTail(tail, "$ new output"))
    expect(trimmer.tail()).toHaveLength(16_384)
  })

  it("keeps trimming through a message that lies wholly inside the overlap", () => {
    const trimmer = createReplayTrimmer(earlier.slice(-1_000))
    trimmer.opened(0)
    expect(trimmer.next(earlier.slice(-200), 5)).toBe("")
    expect(trimmer.active()).toBe(true)
  })

  it.each([
    ["a tail under 32 characters turns trimming off", "short tail", 10, 0],
    ["a message 800 ms after the socket opened is written whole", earlier, 800, 0],
  ])("%s", (_name, tail, at) => {
    const trimmer = createReplayTrimmer(tail)
    trimmer.opened(0)
    const message = tail.slice(-100) + "more"
    expect(trimmer.next(message, at)).toBe(message)
  })

  it("stops at the user's first input and when nothing overlaps", () => {
    const typed = createReplayTrimmer(earlier)
    typed.opened(0)
    typed.input()
    expect(typed.next(earlier.slice(-64), 1)).toBe(earlier.slice(-64))
    const unrelated = createReplayTrimmer(earlier)
    unrelated.opened(0)
    expect(unrelated.next("fresh prompt $ ", 1)).toBe("fresh prompt $ ")
    expect(unrelated.next(earlier.slice(-64), 2)).toBe(earlier.slice(-64))
  })

  it("keeps the same tail as appending message by message, whatever the messages' sizes", () => {
    const trimmer = createReplayTrimmer("")
    let expected = ""
    const sizes = [1, 3, 700, 16_384, 5, 20_000, 1, 1, 9_000, ...Array.from({ length: 600 }, (_, i) => 1 + (i % 7))]
    sizes.forEach((size, index) => {
      const message = earlier.slice(index % 50, (index % 50) + size).padEnd(size, "~")
      trimmer.next(message, index)
      expected = appendTail(expected, message)
      if (index % 97 === 0) expect(trimmer.tail()).toBe(expected)
    })
    expect(trimmer.tail()).toBe(expected)
  })

  it("runs in linear time on a repetitive worst case", () => {
    const reference = "a".repeat(16_384)
    const message = "a".repeat(16_383) + "b"
    const started = performance.now()
    expect(overlapLength(reference, message)).toBe(16_383)
    expect(performance.now() - started).toBeLessThan(1_000)
  })
})

describe("ptySocketUrl", () => {
  const base = { ptyID: "pty_1", directory: "/home/me/a b&c?/ü" }

  it("puts the credentials only on the shell's own server", () => {
    const own = ptySocketUrl({ ...base, server: "http://127.0.0.1:4096", password: "p@ss:w/rd", ownServer: "http://127.0.0.1:4096" })
    const url = new URL(own)
    expect(url.protocol).toBe("ws:")
    expect(url.username).toBe("ferncast")
    expect(decodeURIComponent(url.password)).toBe("p@ss:w/rd")
    expect(url.pathname).toBe("/pty/pty_1/connect")
    expect(url.searchParams.get("directory")).toBe(base.directory)
    expect(redactedSocketUrl(own)).not.toContain("ss")

    const other = new URL(ptySocketUrl({ ...base, server: "http://10.0.0.2:4096", password: "pw", ownServer: "http://127.0.0.1:4096" }))
    expect(other.username).toBe("")
    expect(other.password).toBe("")
  })

  it("uses wss: for https: and keeps a path prefix", () => {
    const url = ptySocketUrl({ ...base, server: "https://example.test/agent/" })
    expect(url.startsWith("wss://example.test/agent/pty/pty_1/connect?directory=")).toBe(true)
    expect(url).toContain(encodeURIComponent(base.directory))
  })
})

describe("terminalKeyAction", () => {
  const key = (key: string, mods: Partial<Record<"ctrlKey" | "metaKey" | "shiftKey" | "altKey", boolean>> = {}) => ({
    key,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    altKey: false,
    ...mods,
  })

  it.each([
    ["Ctrl+Shift+C copies", key("C", { ctrlKey: true, shiftKey: true }), undefined, "copy"],
    ["Ctrl+Shift+Meta+C goes to the terminal", key("C", { ctrlKey: true, shiftKey: true, metaKey: true }), undefined, "terminal"],
    ["Meta+C copies a selection", key("c", { metaKey: true }), undefined, "copy-if-selected"],
    ["Ctrl+C interrupts", key("c", { ctrlKey: true }), undefined, "terminal"],
    ["the default toggle goes to the application", key("`", { ctrlKey: true }), undefined, "application"],
    ["a user's toggle keybind replaces the default", key("j", { ctrlKey: true, altKey: true }), "ctrl+alt+j", "application"],
    ["the default no longer toggles once rebound", key("`", { ctrlKey: true }), "ctrl+alt+j", "terminal"],
    ["an unbound toggle", key("`", { ctrlKey: true }), "none", "terminal"],
  ] as const)("%s", (_name, event, keybind, expected) => {
    expect(terminalKeyAction(event, keybind)).toBe(expected)
  })
})

describe("terminalColors", () => {
  it.each([
    ["dark defaults", "dark", undefined, { background: "#191515", foreground: "#d4d4d4", selectionBackground: "rgba(212, 212, 212, 0.25)" }],
    ["light defaults", "light", undefined, { background: "#fcfcfc", foreground: "#211e1e", selectionBackground: "rgba(33, 30, 30, 0.2)" }],
    [
      "theme colours",
      "dark",
      new Map([["text-stronger", "#abc"], ["background-stronger", "#101010"]]),
      { background: "#101010", foreground: "#abc", cursor: "#abc", selectionBackground: "rgba(170, 187, 204, 0.25)" },
    ],
    [
      "a foreground that is not a # colour selects with the default",
      "light",
      new Map([["text-stronger", "oklch(0.2 0 0)"], ["background-stronger", "#fff"]]),
      { foreground: "oklch(0.2 0 0)", selectionBackground: "rgba(33, 30, 30, 0.2)" },
    ],
  ] as const)("%s", (_name, mode, tokens, expected) => {
    expect(terminalColors(mode, tokens)).toMatchObject(expected)
  })
})

describe("title editing", () => {
  it.each([
    ["  build  ", "Terminal 1", "build"],
    ["   ", "Terminal 1", undefined],
    ["Terminal 1", "Terminal 1", undefined],
  ])("%j over %j saves %j", (input, current, expected) => {
    expect(titleToSave(input, current)).toBe(expected)
  })

  it("treats Enter during composition as confirming it", () => {
    expect(isComposingEnter({ key: "Enter", isComposing: true, keyCode: 13 })).toBe(true)
    expect(isComposingEnter({ key: "Enter", isComposing: false, keyCode: 229 })).toBe(true)
    expect(isComposingEnter({ key: "Enter", isComposing: false, keyCode: 13 })).toBe(false)
  })
})

describe("loadEmulator", () => {
  it("forgets a failed load so that the next view tries again", async () => {
    const failing = vi.fn(() => Promise.reject(new Error("offline")))
    await expect(loadEmulator(failing)).rejects.toThrow("offline")
    const modules = { Terminal: class {} } as never
    const working = vi.fn(() => Promise.resolve(modules))
    await expect(loadEmulator(working)).resolves.toBe(modules)
    await expect(loadEmulator(failing)).resolves.toBe(modules)
    expect(working).toHaveBeenCalledTimes(1)
  })
})

describe("opaqueHex", () => {
  it.each([
    ["rgb(212, 212, 212)", undefined, "#d4d4d4"],
    ["rgba(255, 255, 255, 0.5)", "#000000", "#808080"],
    ["rgb(255 255 255 / 50%)", "#000000", "#808080"],
    ["rgba(0, 0, 0, 0)", undefined, undefined],
    ["#abcdef", undefined, "#abcdef"],
    ["var(--x)", undefined, undefined],
  ])("%s over %s is %s", (computed, under, expected) => {
    expect(opaqueHex(computed, under)).toBe(expected)
  })
})
