import { createRoot } from "solid-js"
import { createStore } from "solid-js/store"
import { describe, expect, it, vi } from "vitest"
import type { Persist } from "../file/view"
import type { PersistTarget } from "../persist"
import { createPromptSessionCache, promptSessionKey } from "./cache"
import {
  createPromptSession,
  PROMPT_SAVE_DELAY_MS,
  promptAttachmentsTarget,
  promptTarget,
  readStoredPrompt,
} from "./session"
import type { ImageAttachmentPart, PromptPart } from "./types"

/** A persist that only keeps the record in memory and remembers which targets were opened. */
function memoryPersist(opened: PersistTarget[] = []): Persist {
  return ((target, record) => {
    opened.push(target)
    return [record[0], record[1], Promise.resolve(null), () => true]
  }) as Persist
}

describe("prompt sessions", () => {
  it("keeps at most 20 live, dropping the least recently read, and disposes all with the owner", () => {
    createRoot((dispose) => {
      const opened: PersistTarget[] = []
      const cache = createPromptSessionCache(memoryPersist(opened))
      const first = cache.load("d", "s0")
      for (let index = 1; index < 20; index++) cache.load("d", `s${index}`)
      expect(cache.load("d", "s0")).toBe(first) // read again: now the newest
      cache.load("d", "s20") // the 21st drops s1, the oldest
      expect(cache.size).toBe(20)
      expect(cache.load("d", "s0")).toBe(first)
      const prompts = () => opened.filter((target) => target.key.endsWith(":prompt")).length
      const before = prompts()
      cache.load("d", "s1")
      expect(prompts()).toBe(before + 1) // made anew
      cache.dispose()
      expect(cache.size).toBe(0)
      dispose()
    })
  })

  it("keys the new-session view apart from sessions and stores under the scoped key with its legacy key", () => {
    expect(promptSessionKey("ZGly", undefined)).toBe("ZGly:__workspace__")
    expect(promptSessionKey("ZGly", "s1")).toBe("ZGly:s1")
    expect(promptTarget("ZGly", "s1")).toMatchObject({ key: "session:s1:prompt", legacy: ["ZGly/prompt/s1.v2"] })
    expect(promptTarget("ZGly", undefined)).toMatchObject({ key: "workspace:prompt", legacy: ["ZGly/prompt.v2"] })
  })

  it("set stores a copy with its caret, reset empties, and an item whose key is present is not added again", () => {
    createRoot((dispose) => {
      const session = createPromptSession("d", "s", memoryPersist())
      const selection = { startLine: 1, endLine: 2, startChar: 0, endChar: 0 }
      const parts = [{ type: "file" as const, path: "a.ts", content: "@a.ts", start: 0, end: 5, selection }]
      session.set(parts, 5)
      selection.startLine = 99
      expect(session.current()[0]).toMatchObject({ selection: { startLine: 1 } })
      expect(session.cursor()).toBe(5)
      expect(session.dirty()).toBe(true)

      session.context.add({ type: "file", path: "a.ts", selection: { ...selection, startLine: 1 } })
      session.context.add({ type: "file", path: "a.ts", selection: { ...selection, startLine: 1 } })
      expect(session.context.items().map((item) => item.key)).toEqual(["file:a.ts:1:2"])
      session.context.remove("file:a.ts:1:2")
      expect(session.context.items()).toEqual([])

      session.reset()
      expect(session.current()).toEqual([{ type: "text", content: "", start: 0, end: 0 }])
      expect(session.cursor()).toBe(0)
      expect(session.dirty()).toBe(false)
      dispose()
    })
  })

  it.each([
    ["not a list", { text: "x" }],
    ["an empty list", []],
    ["a part of an unknown type", [{ type: "tool", content: "x" }]],
    ["a text part without content", [{ type: "text" }]],
  ])("a stored prompt that is %s reads as the empty prompt", (_, value) => {
    expect(readStoredPrompt(value)).toEqual([{ type: "text", content: "", start: 0, end: 0 }])
  })

  it("a stored record's offsets are recounted", () => {
    const [record] = createStore({ value: [{ type: "text", content: "ab", start: 7, end: 1 }] })
    expect(readStoredPrompt(record.value)).toEqual([{ type: "text", content: "ab", start: 0, end: 2 }])
  })

  /** A persist that keeps each write of the record as JSON. */
  const countingPersist = () => {
    const written: string[] = []
    const counting: Persist = ((_target, record) => {
      const write = (...args: unknown[]) => {
        ;(record[1] as (...args: unknown[]) => void)(...args)
        written.push(JSON.stringify(record[0]))
      }
      return [record[0], write, Promise.resolve(null), () => true]
    }) as Persist
    return { written, counting }
  }

  it("writes the record when typing pauses, once for a burst of edits, and at once when dropped", () => {
    vi.useFakeTimers()
    try {
      const { written, counting } = countingPersist()
      createRoot((dispose) => {
        const session = createPromptSession("d", "s", counting)
        for (const text of ["a", "ab", "abc"]) session.set([{ type: "text", content: text, start: 0, end: text.length }], text.length)
        expect(session.current()[0]).toMatchObject({ content: "abc" })
        expect(written).toEqual([])
        vi.advanceTimersByTime(PROMPT_SAVE_DELAY_MS)
        expect(written).toHaveLength(1)
        expect(JSON.parse(written[0]!)).toMatchObject({ prompt: [{ content: "abc" }], cursor: 3 })

        session.set([{ type: "text", content: "abcd", start: 0, end: 4 }], 4)
        dispose()
        expect(written).toHaveLength(2)
        expect(JSON.parse(written[1]!)).toMatchObject({ prompt: [{ content: "abcd" }], cursor: 4 })
      })
    } finally {
      vi.useRealTimers()
    }
  })

  it("writes an edit still waiting for its pause with any other write of the record, and reset wins over it", () => {
    vi.useFakeTimers()
    try {
      const { written, counting } = countingPersist()
      createRoot((dispose) => {
        const session = createPromptSession("d", "s", counting)
        session.set([{ type: "text", content: "see", start: 0, end: 3 }], 3)
        session.context.add({ type: "file", path: "a.ts" })
        expect(written.map((json) => JSON.parse(json))).toEqual([
          expect.objectContaining({ prompt: [expect.objectContaining({ content: "see" })], cursor: 3, context: { items: [expect.objectContaining({ path: "a.ts" })] } }),
        ])
        // The pause after the edit writes nothing more: the edit went with the item.
        vi.advanceTimersByTime(PROMPT_SAVE_DELAY_MS)
        expect(written).toHaveLength(1)

        session.set([{ type: "text", content: "see more", start: 0, end: 8 }], 8)
        expect(session.cursor()).toBe(8)
        session.reset()
        vi.advanceTimersByTime(PROMPT_SAVE_DELAY_MS)
        dispose()
        expect(session.current()).toEqual([{ type: "text", content: "", start: 0, end: 0 }])
        expect(JSON.parse(written.at(-1)!)).toMatchObject({ prompt: [{ content: "" }], cursor: 0 })
      })
    } finally {
      vi.useRealTimers()
    }
  })

  describe("attachments", () => {
    const image = (id: string): ImageAttachmentPart => ({ type: "image", id, filename: `${id}.png`, mime: "image/png", dataUrl: `data:image/png;base64,${id}AAAA` })
    const text = (content: string): PromptPart => ({ type: "text", content, start: 0, end: content.length })

    /** A persist whose records start from `stored` (by key) and that logs every write as its key and JSON. */
    function storedPersist(stored: Record<string, unknown>, writes: Array<{ key: string; json: string }>): Persist {
      return ((target, record) => {
        if (stored[target.key] !== undefined) (record[1] as (value: unknown) => void)(stored[target.key])
        const write = (...args: unknown[]) => {
          ;(record[1] as (...args: unknown[]) => void)(...args)
          writes.push({ key: target.key, json: JSON.stringify(record[0]) })
        }
        return [record[0], write, Promise.resolve(null), () => true]
      }) as Persist
    }

    it("lives in a file of its own beside the workspace file, under the prompt's scope", () => {
      expect(promptAttachmentsTarget("ZGly", "s1")).toEqual({ storage: expect.stringMatching(/^larkspan\.workspace\..*\.attachments\.dat$/), key: "session:s1:prompt-attachments" })
      expect(promptAttachmentsTarget("ZGly", "s1").storage).toBe(promptTarget("ZGly", "s1").storage!.replace(/\.dat$/, ".attachments.dat"))
      expect(promptAttachmentsTarget("ZGly", undefined).key).toBe("workspace:prompt-attachments")
    })

    it("are written when their list changes, never while typing beside them, and keep their identity", () => {
      vi.useFakeTimers()
      try {
        const writes: Array<{ key: string; json: string }> = []
        createRoot((dispose) => {
          const session = createPromptSession("d", "s", storedPersist({}, writes))
          const attachmentWrites = () => writes.filter((write) => write.key.endsWith(":prompt-attachments"))
          session.set([text("a"), image("one"), image("two")], 1)
          expect(attachmentWrites().map((write) => JSON.parse(write.json).images.map((part: ImageAttachmentPart) => part.id))).toEqual([["one", "two"]])
          const tiles = session.current().slice(1)

          for (const typed of ["ab", "abc", "abcd"]) {
            session.set([text(typed), ...session.current().slice(1)], typed.length)
            vi.advanceTimersByTime(PROMPT_SAVE_DELAY_MS)
          }
          expect(attachmentWrites()).toHaveLength(1)
          const promptWrites = writes.filter((write) => write.key === "session:s:prompt")
          expect(promptWrites.length).toBeGreaterThan(0)
          for (const write of promptWrites) expect(write.json).not.toContain("dataUrl")
          // The same image objects: their tiles are not made anew on each key.
          expect(session.current().slice(1)).toEqual(tiles)
          session.current().slice(1).forEach((part, index) => expect(part).toBe(tiles[index]))
          expect(session.current()[0]).toMatchObject({ content: "abcd" })

          session.set([text("abcd"), image("two")], 4)
          session.reset()
          expect(attachmentWrites().map((write) => JSON.parse(write.json).images.length)).toEqual([2, 1, 0])
          expect(session.current()).toEqual([{ type: "text", content: "", start: 0, end: 0 }])
          dispose()
        })
      } finally {
        vi.useRealTimers()
      }
    })

    it("a draft stored with its images inline loads them, and its first edit moves them to their own record", () => {
      vi.useFakeTimers()
      try {
        const writes: Array<{ key: string; json: string }> = []
        const stored = { "session:s:prompt": { prompt: [text("old"), image("inline")], cursor: 3, context: { items: [] } } }
        createRoot((dispose) => {
          const session = createPromptSession("d", "s", storedPersist(stored, writes))
          expect(session.current().map((part) => part.type)).toEqual(["text", "image"])
          expect(session.current()[1]).toMatchObject({ id: "inline", dataUrl: "data:image/png;base64,inlineAAAA" })
          expect(writes).toEqual([])

          session.set([text("older"), ...session.current().slice(1)], 5)
          vi.advanceTimersByTime(PROMPT_SAVE_DELAY_MS)
          const attachments = writes.filter((write) => write.key === "session:s:prompt-attachments").map((write) => JSON.parse(write.json))
          expect(attachments).toEqual([{ images: [expect.objectContaining({ id: "inline" })] }])
          const prompt = writes.filter((write) => write.key === "session:s:prompt").at(-1)!
          expect(JSON.parse(prompt.json).prompt).toEqual([{ type: "text", content: "older", start: 0, end: 5 }])
          expect(session.current().map((part) => part.type)).toEqual(["text", "image"])
          dispose()
        })
      } finally {
        vi.useRealTimers()
      }
    })
  })
})
