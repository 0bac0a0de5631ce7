import { describe, expect, it } from "vitest"
import { admitAttachments, ATTACHMENT_LIMITS, dataUrlBytes, dragKind, dropAction, FILE_TREE_DRAG_TYPE } from "./attachments"

const MIB = 1024 * 1024
const file = (name: string, type: string, size: number) => ({ name, type, size })

describe("admitting attachments", () => {
  it.each([
    { name: "an image at its limit", files: [file("a.png", "image/png", 5 * MIB)], used: 0, accepted: ["a.png"], refused: [] },
    { name: "an image over its limit", files: [file("big.jpg", "image/jpeg", 6 * MIB)], used: 0, accepted: [], refused: ["big.jpg:size"] },
    { name: "a PDF at its limit", files: [file("doc.pdf", "application/pdf", 10 * MIB)], used: 0, accepted: ["doc.pdf"], refused: [] },
    { name: "a PDF over its limit", files: [file("doc.pdf", "application/pdf", 10 * MIB + 1)], used: 0, accepted: [], refused: ["doc.pdf:size"] },
    { name: "a text file", files: [file("notes.txt", "text/plain", 10)], used: 0, accepted: [], refused: ["notes.txt:type"] },
    {
      name: "mixed files, in order",
      files: [file("a.png", "image/png", 1), file("b.txt", "text/plain", 1), file("c.webp", "image/webp", 1)],
      used: 0,
      accepted: ["a.png", "c.webp"],
      refused: ["b.txt:type"],
    },
    {
      name: "the total counts what the prompt already holds and what came before",
      files: [file("a.pdf", "application/pdf", 8 * MIB), file("b.pdf", "application/pdf", 8 * MIB), file("c.png", "image/png", 1 * MIB)],
      used: 10 * MIB,
      accepted: ["a.pdf", "c.png"],
      refused: ["b.pdf:total"],
    },
    { name: "exactly the total", files: [file("a.png", "image/png", 5 * MIB)], used: ATTACHMENT_LIMITS.total - 5 * MIB, accepted: ["a.png"], refused: [] },
  ])("$name", ({ files, used, accepted, refused }) => {
    const result = admitAttachments(files, used)
    expect(result.accepted.map((item) => item.name)).toEqual(accepted)
    expect(result.refused.map((item) => `${item.file.name}:${item.reason}`)).toEqual(refused)
  })

  it("estimates a data URL's bytes from its payload", () => {
    expect(dataUrlBytes(`data:image/png;base64,${btoa("x".repeat(300))}`)).toBe(300)
  })
})

describe("drops and drags", () => {
  const tree = [FILE_TREE_DRAG_TYPE, "text/plain", "text/uri-list"]
  it.each([
    { name: "the tree's file", input: { dialogOpen: false, types: tree, text: "file:src/a.ts", fileCount: 0 }, expected: { kind: "mention", path: "src/a.ts" } },
    { name: "a file manager's file URL text", input: { dialogOpen: false, types: ["Files", "text/plain"], text: "file:///home/u/a.png", fileCount: 1 }, expected: { kind: "files" } },
    { name: "another program's 'file:' text", input: { dialogOpen: false, types: ["text/plain"], text: "file:notes", fileCount: 0 }, expected: { kind: "ignore" } },
    { name: "anything while a dialog is open", input: { dialogOpen: true, types: tree, text: "file:src/a.ts", fileCount: 0 }, expected: { kind: "ignore" } },
  ])("a drop of $name", ({ input, expected }) => {
    expect(dropAction(input)).toEqual(expected)
  })

  it.each([
    [{ dialogOpen: false, types: ["Files"] }, "image"],
    [{ dialogOpen: false, types: tree }, "@mention"],
    [{ dialogOpen: false, types: ["text/plain"] }, undefined],
    [{ dialogOpen: true, types: ["Files"] }, undefined],
  ] as const)("a drag of %j shows %s", (input, expected) => {
    expect(dragKind(input)).toBe(expected)
  })
})
