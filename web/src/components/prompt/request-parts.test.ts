import { describe, expect, it } from "vitest"
import type { ContextItem, PromptPart } from "../../context/prompt/types"
import { buildRequestParts, encodeFilePath, fileUrl, optimisticParts } from "./request-parts"

function build(prompt: PromptPart[], context: ContextItem[] = [], directory = "/repo") {
  let counter = 0
  const images = prompt.filter((part): part is Extract<PromptPart, { type: "image" }> => part.type === "image")
  return buildRequestParts({ prompt, context, images, directory, newPartId: () => `prt_${String(++counter).padStart(2, "0")}` })
}

const pill: PromptPart = { type: "file", path: "src/app.ts", content: "@src/app.ts", start: 4, end: 15 }
const prompt: PromptPart[] = [{ type: "text", content: "fix ", start: 0, end: 4 }, pill]

describe("buildRequestParts", () => {
  it("sends the whole text first, then the pill as a file part with its source", () => {
    expect(build(prompt)).toEqual([
      { id: "prt_01", type: "text", text: "fix @src/app.ts" },
      {
        id: "prt_02",
        type: "file",
        mime: "text/plain",
        url: "file:///repo/src/app.ts",
        filename: "app.ts",
        source: { type: "file", text: { value: "@src/app.ts", start: 4, end: 15 }, path: "/repo/src/app.ts" },
      },
    ])
  })

  it("skips a context item without a comment for a file already sent", () => {
    expect(build(prompt, [{ type: "file", path: "src/app.ts" }]).map((part) => part.type)).toEqual(["text", "file"])
  })

  it.each([
    [{ startLine: 12, endLine: 10 }, "lines 10 through 12"],
    [{ startLine: 7, endLine: 7 }, "line 7"],
    [undefined, "this file"],
  ])("sends a comment on %j as a synthetic text naming %s, then the file again", (lines, place) => {
    const selection = lines && { ...lines, startChar: 0, endChar: 0 }
    const parts = build(prompt, [{ type: "file", path: "src/app.ts", selection, comment: "  tidy up  " }])
    expect(parts.slice(2)).toEqual([
      { id: "prt_03", type: "text", synthetic: true, text: `The user made the following comment regarding ${place} of src/app.ts: tidy up` },
      {
        id: "prt_04",
        type: "file",
        mime: "text/plain",
        url: `file:///repo/src/app.ts${lines ? `?start=${lines.startLine}&end=${lines.endLine}` : ""}`,
        filename: "app.ts",
      },
    ])
  })

  it("orders text, files, context items, agents and images, with ascending ids", () => {
    const parts = build(
      [
        { type: "agent", name: "general", content: "@general", start: 0, end: 8 },
        { type: "text", content: " look", start: 8, end: 13 },
        { type: "image", id: "i", filename: "a.png", mime: "image/png", dataUrl: "data:image/png;base64,AA" },
      ],
      [{ type: "file", path: "/abs/b.ts" }],
    )
    expect(parts.map((part) => part.type)).toEqual(["text", "file", "agent", "file"])
    expect(parts[1]).toMatchObject({ url: "file:///abs/b.ts" })
    expect(parts[2]).toEqual({ id: "prt_03", type: "agent", name: "general", source: { value: "@general", start: 0, end: 8 } })
    expect(parts[3]).toEqual({ id: "prt_04", type: "file", mime: "image/png", url: "data:image/png;base64,AA", filename: "a.png" })
  })
})

describe("file URLs", () => {
  it.each([
    ["C:\\a b\\x.ts", "/C%3A/a%20b/x.ts"],
    ["/srv/My #1/ä.ts", "/srv/My%20%231/%C3%A4.ts"],
  ])("encodes %s as %s", (path, encoded) => {
    expect(encodeFilePath(path)).toBe(encoded)
  })

  it("makes a Windows project's path a drive URL and joins a directory with a trailing slash once", () => {
    expect(fileUrl("C:\\a b", "x.ts", undefined)).toBe("file:///C%3A/a%20b/x.ts")
    expect(fileUrl("/repo/", "x.ts", { startLine: 1, endLine: 2 })).toBe("file:///repo/x.ts?start=1&end=2")
  })
})

it("optimistic parts keep only the fields the store shows, with session and message ids", () => {
  const [text, file] = optimisticParts(build(prompt), "ses_1", "msg_1")
  expect(text).toEqual({ id: "prt_01", type: "text", text: "fix @src/app.ts", sessionID: "ses_1", messageID: "msg_1" })
  expect(Object.keys(file!).sort()).toEqual(["filename", "id", "messageID", "mime", "sessionID", "source", "type", "url"])
})
